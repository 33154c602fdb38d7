#include "batch/batch_main.h"

#include <algorithm>
#include <exception>

#include "batch/batch_analysis.h"
#include "batch/batch_options.h"
#include "batch/batch_outputs.h"
#include "batch/manifest_run.h"
#include "batch/messages.h"
#include "batch/summary.h"
#include "batch/summary_merge.h"

namespace tarvek::batch {

namespace {

int run_single(const BatchOptions& o, const BatchStreams& s) {
  const AnalysisOutcome outcome = run_analysis(o.analysis, &s.in);
  WriteReport report;
  if (outcome.computed()) report = write_outputs(outcome, o.output);
  const Summary summary = make_summary(outcome, report);
  s.err << message_lines(outcome, report, "");
  if (!o.json) return summary.exit_status;
  s.out << summary_json(summary) << "\n";
  return stdout_written(s) ? summary.exit_status : std::max(summary.exit_status, exit_write_failed);
}

}  // namespace

bool stdout_written(const BatchStreams& s) {
  s.out.flush();
  if (s.out) return true;
  s.err << "tarvek-batch: error: cannot write standard output\n";
  return false;
}

int batch_main(int argc, const char* const* argv, const BatchStreams& s) {
  const ParseOutcome parsed = parse_options(argc, argv, s.out, s.err);
  if (!parsed.options) return parsed.exit_status;
  const BatchOptions& o = *parsed.options;
  try {
    if (!o.merge_summaries.empty()) return merge_summary_files(o.merge_summaries, o.output.out_dir, s.err);
    if (o.manifest) return run_manifest(o, s);
    return run_single(o, s);
  } catch (const std::exception& e) {
    // Out of memory or threads outside any one row: said, not an abort.
    s.err << "tarvek-batch: error: " << failure_reason(e) << "\n";
    return exit_input_failed;
  }
}

}  // namespace tarvek::batch
