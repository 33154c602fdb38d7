// Default names: the file names the save commands offer or use without asking.
// Used by the save dialogs and direct saves of the window and by the command-line program.
// Guarantees: no name carries an extension; the callers add ".png", ".csv" or ".zip".
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace tarvek::exporting {

// Figure 1: "ROC_curve_P15_Q35" for P = 15, Q = 35.
std::string roc_curve_name(std::int64_t p, std::int64_t q);

// Figure 2 for the point (F1, H1): "Plot_" + H1 + "_" + F1, each in its
// shortest form with at least one digit after the point, then every "."
// removed. H1 comes first in the name: f1 = 0.65, h1 = 0.75 gives
// "Plot_075_065"; f1 = 0.0, h1 = 1.0 gives "Plot_10_00".
std::string plot_f1h1_name(double f1, double h1);

// Initial name of the zip archive: "TARVEK_" + the local date and time of
// `now` as %Y%m%d%H%M%S ("TARVEK_20240229235958"). Throws std::runtime_error
// when the time cannot be expressed in the local calendar.
std::string zip_initial_name(std::time_t now);

}  // namespace tarvek::exporting
