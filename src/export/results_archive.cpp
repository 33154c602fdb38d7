#include "export/results_archive.h"

#include "figure/export_formats.h"

namespace tarvek::exporting {

namespace {

// The bytes figure::save writes for a PNG file: the registry's own writer.
ZipEntry figure_entry(const figure::Figure& figure, const std::string& name) {
  return {name + ".png", [&figure, file = name + ".png"](const ByteSink& sink) {
            sink(figure::find_export_format("png")->write(figure, file).front().bytes);
          }};
}

// Handed on piece by piece: the lattice table is never held whole.
ZipEntry table_entry(const engine::ResultTable& table, LineEnd line_end) {
  return {table.name + ".csv",
          [&table, line_end](const ByteSink& sink) { write_csv_pieces(table, line_end, sink); }};
}

}  // namespace

std::vector<ZipEntry> results_zip_entries(const figure::Figure& roc_curve, const std::string& roc_curve_name,
                                          const figure::Figure& plot_f1h1, const std::string& plot_f1h1_name,
                                          const engine::RunResults& results, LineEnd line_end) {
  return {figure_entry(roc_curve, roc_curve_name),   figure_entry(plot_f1h1, plot_f1h1_name),
          table_entry(results.out_field, line_end),  table_entry(results.out_CL, line_end),
          table_entry(results.out_p, line_end),      table_entry(results.out_F1H1, line_end),
          table_entry(results.out_k_F1H1, line_end)};
}

}  // namespace tarvek::exporting
