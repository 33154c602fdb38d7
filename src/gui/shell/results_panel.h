// Results panel: the read-only text under "Results" with its five tags and
// three separators; start-up writes the initial text, each run rewrites it.
// Guarantees: the panel is read-only except while it is rewritten.
#pragma once

#include <string>

#include "app/app.h"

namespace tarvek::shell {

// A result value as the panel prints it: rounded to `decimals` places, then
// the shortest text ("0.0", "2.5e-05", "0.25", "nan").
std::string print_result(double value, int decimals);
// P, Q, the AUC, F1 and H1 as printed ("0.51", "1.0").
std::string print_input(double value);

void init_results_panel(app::App& app);
// Rewrites the panel from the last run's results and the accepted values.
void write_results_panel(app::App& app);

}  // namespace tarvek::shell
