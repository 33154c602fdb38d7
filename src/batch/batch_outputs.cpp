/*
 * Writes the files of one computed analysis and records what became of each. The planned names are
 * first checked against the inputs and one another, before any folder is made; then come the
 * points file, the tables, the figures and the archive, in that order. One WriteReport passes
 * through all steps: a failed write adds an error and the next is still tried, while a signal ends
 * the sequence. The figures are built once and serve both the figure files and the archive.
 */
#include "batch/batch_outputs.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include "analysis/run_inputs.h"
#include "batch/comparison_figure.h"
#include "batch/interrupt.h"
#include "batch/roc_points.h"
#include "batch/target_claims.h"
#include "export/csv_table.h"
#include "export/default_names.h"
#include "export/results_archive.h"
#include "export/zip_archive.h"
#include "files/atomic_file.h"
#include "figure/save.h"
#include "text/quoted.h"

namespace tarvek::batch {

namespace {

namespace fs = std::filesystem;

// The window's figures are laid out at their canvas size at 100 dpi.
constexpr double figure_dpi = 100.0;

// The path is listed only after `write` has returned, so a file that threw appears in the errors
// and not among the files.
void attempt(WriteReport& report, const fs::path& file, const std::function<void()>& write) {
  try {
    write();
    report.files.push_back(file.string());
  } catch (const std::exception& e) {
    report.errors.push_back(e.what());
  }
}

// A figure with the files it brings along (a PGF file's images).
void attempt_figure(WriteReport& report, const figure::Figure& fig, const fs::path& file) {
  try {
    // save returns the paths it wrote, and they are listed only on its return; if it throws, the
    // report gains one error and no path.
    for (const fs::path& written : figure::save(fig, file)) report.files.push_back(written.string());
  } catch (const std::exception& e) {
    report.errors.push_back(e.what());
  }
}

// Before each file: after a signal no further file is begun.
bool stopped(WriteReport& report) {
  // The flag is set only when something was still to be done: a signal after the last file leaves
  // `interrupted` false.
  if (interrupt_signal() == 0) return false;
  report.interrupted = true;
  return true;
}

// The archive's entries each look for a signal first, so that an interrupted
// archive throws inside save_zip_archive, which removes its work folder.
std::vector<exporting::ZipEntry> interruptible(std::vector<exporting::ZipEntry> entries) {
  for (exporting::ZipEntry& e : entries) {
    // The old writer is moved into the new one before the assignment replaces it, so each entry
    // owns the function it wraps. Capturing a reference to e.write instead would make the entry
    // call itself.
    e.write = [write = std::move(e.write)](const exporting::ByteSink& sink) {
      stop_if_interrupted();
      write(sink);
    };
  }
  return entries;
}

bool make_folder(WriteReport& report, const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Only the error code decides. create_directories also returns false for a folder that already
  // exists, which is no failure here.
  if (ec) {
    report.errors.push_back("Cannot create the folder \"" + folder.string() + "\": " + ec.message());
    return false;
  }
  return true;
}

// Every file the request would write (a PGF file's images aside), each with what it is.
std::vector<std::pair<fs::path, std::string>> planned_files(const AnalysisOutcome& outcome,
                                                            const OutputRequest& request) {
  // The names are built with the same expressions as in write_outputs. A change to a name there
  // has to be made here as well, or the check would compare a path that is not the one written.
  // The results are dereferenced untested, so the analysis must have been computed.
  std::vector<std::pair<fs::path, std::string>> files;
  const engine::RunResults& r = *outcome.results;
  const analysis::AnalysisState& s = outcome.state;
  if (request.points_file && outcome.scored) files.emplace_back(*request.points_file, "the points file");
  if (request.tables)
    for (const engine::ResultTable* t : {&r.out_field, &r.out_CL, &r.out_p, &r.out_F1H1, &r.out_k_F1H1})
      files.emplace_back(request.out_dir / (t->name + ".csv"), "the table " + t->name);
  for (const std::string& ext : request.figure_formats) {
    files.emplace_back(request.out_dir / (exporting::roc_curve_name(*s.p, *s.q) + "." + ext), "a figure");
    files.emplace_back(request.out_dir / (exporting::plot_f1h1_name(*s.f1, *s.h1) + "." + ext), "a figure");
  }
  if (request.zip) {
    try {
      files.emplace_back(exporting::zip_layout(zip_choice(*request.zip)).archive, "the archive");
    } catch (const exporting::ZipError&) {
      // No file name: the archive's own save reports it.
    }
  }
  return files;
}

std::optional<std::string> output_conflict(const AnalysisOutcome& outcome, const OutputRequest& request) {
  const std::vector<std::pair<fs::path, std::string>> files = planned_files(outcome, request);
  if (files.empty()) return std::nullopt;
  Claims own;
  claim_analysis_inputs(own, outcome.request);
  // The run's inputs are shared by every row: looked up, never copied.
  if (request.run_inputs) {
    for (const auto& [file, what] : files) {
      // The map's keys are resolved paths, so the planned file is resolved in the same way before
      // the lookup; a relative spelling of an input would otherwise not be found.
      const auto input = request.run_inputs->find(resolved_file(file));
      if (input != request.run_inputs->end())
        return what + " " + text::quoted(file) + " would replace " + input->second + " " + text::quoted(input->first);
    }
  }
  return files_conflict(files, own);
}

}  // namespace

fs::path zip_choice(const fs::path& given) {
  fs::path chosen = given;
  // "runs/all" becomes "runs/all.zip". A path that ends in a separator has no file name and stays
  // as given, as does "v1.2", whose ".2" counts as an extension. The command-line check, the
  // conflict check and the save all call this, so they agree on the name.
  if (chosen.has_filename() && !chosen.has_extension()) chosen += ".zip";
  return chosen;
}

analysis::RocFigures batch_figures(const AnalysisOutcome& outcome, int width_px, int height_px) {
  const analysis::AnalysisState& s = outcome.state;
  analysis::RocFigures figures = analysis::roc_figures(analysis::figure_inputs(s, outcome.results), s.raw_data);
  for (figure::Figure* f : {&figures.fig1, &figures.fig2}) {
    f->dpi = figure_dpi;
    // The size in inches times the dpi gives the pixels back: 695 px is 6.95 in at 100 dpi.
    f->width_in = width_px / figure_dpi;
    f->height_in = height_px / figure_dpi;
  }
  return figures;
}

WriteReport write_outputs(const AnalysisOutcome& outcome, const OutputRequest& request, int max_helpers) {
  WriteReport report;
  // This comes before the first folder is made, so a refused request leaves the disk as it was.
  if (const auto conflict = output_conflict(outcome, request)) {
    report.errors.push_back(*conflict + "; nothing was written");
    report.refused = true;
    return report;
  }
  const engine::RunResults& r = *outcome.results;
  const analysis::AnalysisState& s = outcome.state;
  const bool needs_folder = request.tables || !request.figure_formats.empty();
  // Without its folder only the tables and figures are lost; the archive names its own path.
  const bool folder_ok = !needs_folder || make_folder(report, request.out_dir);

  if (request.points_file && outcome.scored) {
    const fs::path& file = *request.points_file;
    if (stopped(report)) return report;
    attempt(report, file, [&] {
      std::error_code ec;
      // An error in making the folder is not reported by itself; if the write then throws, attempt
      // records that one message for the file.
      if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
      files::write_file(file, points_file_text(s.raw_data->x, s.raw_data->y));
    });
  }
  if (request.tables && folder_ok) {
    for (const engine::ResultTable* t : {&r.out_field, &r.out_CL, &r.out_p, &r.out_F1H1, &r.out_k_F1H1}) {
      const fs::path file = request.out_dir / (t->name + ".csv");
      if (stopped(report)) return report;
      attempt(report, file, [&] { exporting::write_csv_file(*t, file, exporting::LineEnd::lf); });
    }
  }
  const bool figures_wanted = folder_ok && !request.figure_formats.empty();
  // A request for tables or points alone ends here and never pays for drawing.
  if (!figures_wanted && !request.zip) return report;

  std::optional<analysis::RocFigures> built;
  std::optional<ComparisonFigure> compared;
  try {
    built = batch_figures(outcome, request.width_px, request.height_px);
    // The comparison is drawn only for figure files; the archive receives the two standard
    // figures. If either drawing throws, figures and archive are both given up, while the files
    // already written stay in the report.
    if (figures_wanted) compared = comparison_figure(outcome, request.width_px, request.height_px);
  } catch (const std::exception& e) {
    report.errors.push_back(std::string("Cannot draw the figures: ") + e.what());
    return report;
  }
  const analysis::RocFigures& figures = *built;
  const std::string name1 = exporting::roc_curve_name(*s.p, *s.q);
  const std::string name2 = exporting::plot_f1h1_name(*s.f1, *s.h1);
  if (figures_wanted) {
    for (const std::string& ext : request.figure_formats) {
      for (const auto& [fig, name] : {std::pair{&figures.fig1, &name1}, std::pair{&figures.fig2, &name2}}) {
        const fs::path file = request.out_dir / (*name + "." + ext);
        if (stopped(report)) return report;
        attempt_figure(report, *fig, file);
      }
      if (compared) {
        const fs::path file = request.out_dir / (compared->name + "." + ext);
        if (stopped(report)) return report;
        attempt_figure(report, compared->figure, file);
      }
    }
  }
  if (request.zip) {
    const fs::path chosen = zip_choice(*request.zip);
    fs::path archive = chosen;
    try {
      // The report should name the file really written, which the layout decides; `chosen` is only
      // the fallback.
      archive = exporting::zip_layout(chosen).archive;
    } catch (const std::exception&) {
      // save_zip_archive reports the same fault with its own message.
    }
    if (stopped(report)) return report;
    try {
      // A work folder of its own: one left by a killed run never blocks this one.
      exporting::save_zip_archive(
          chosen,
          interruptible(
              exporting::results_zip_entries(figures.fig1, name1, figures.fig2, name2, r, exporting::LineEnd::lf)),
          exporting::WorkFolderName::unique, max_helpers);
      report.files.push_back(archive.string());
    } catch (const std::exception& e) {
      // An entry that stops for a signal ends up here as an exception. With a signal pending, the
      // failure is recorded as an interruption instead of an error.
      if (!stopped(report)) report.errors.push_back(e.what());
    }
  }
  return report;
}

}  // namespace tarvek::batch
