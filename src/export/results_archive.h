// Results archive: the seven files of one run (two figures as PNG, five tables as CSV) as the
// entries of a zip archive. Used by "Save all (.zip)" and the command-line program.
// Guarantees: entries in the order figure 1, figure 2, out_field, out_CL, out_p, out_F1H1,
// out_k_F1H1; each written exactly as the direct saves write it.
#pragma once

#include <string>
#include <vector>

#include "engine/analysis_tables.h"
#include "export/csv_table.h"
#include "export/zip_archive.h"
#include "figure/figure.h"

namespace tarvek::exporting {

// The entries refer to the figures and tables given: they must outlive the
// entries' use (one save_zip_archive call). The names come without ".png".
std::vector<ZipEntry> results_zip_entries(const figure::Figure& roc_curve, const std::string& roc_curve_name,
                                          const figure::Figure& plot_f1h1, const std::string& plot_f1h1_name,
                                          const engine::RunResults& results, LineEnd line_end);

}  // namespace tarvek::exporting
