// Batch outputs: the files one analysis was asked to write (tables, figures,
// archive, points) through the window's export units. Used by the single run and
// the manifest rows. Guarantees: every file is written atomically, none over an
// input or another output; a file that fails is reported, the others still tried.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/roc_figures.h"
#include "batch/batch_analysis.h"
#include "batch/batch_options.h"

namespace tarvek::batch {

struct WriteReport {
  std::vector<std::string> files;   // written, in the order written
  std::vector<std::string> errors;  // one per file (or folder) that failed
  bool interrupted = false;         // a signal stopped the files after `files`
  bool refused = false;             // two outputs were one file, or one an input: nothing written

  bool ok() const { return errors.empty(); }
};

// The two figures of a computed analysis at `width_px` x `height_px` pixels
// at 100 dpi, as the window shows and saves them at its canvas size.
analysis::RocFigures batch_figures(const AnalysisOutcome& outcome, int width_px, int height_px);

// The archive name as the window's save dialog would hand it over: a name
// without an extension gets ".zip".
std::filesystem::path zip_choice(const std::filesystem::path& given);

// Writes what `request` asks for; the outcome must be computed. Nothing is
// written (refused, the reason in errors) when two of the files would be one,
// or one would replace a file the run reads (`request.run_inputs` and the
// outcome's own data and scores files). A signal
// (interrupt.h) stops it between two files and between two entries of the
// archive, whose work folder then goes: every file is whole or not there.
// The archive is packed on at most `max_helpers` helper threads besides the
// calling one: the caller's thread budget less one.
WriteReport write_outputs(const AnalysisOutcome& outcome, const OutputRequest& request, int max_helpers = 0);

}  // namespace tarvek::batch
