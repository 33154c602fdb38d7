#include "batch/batch_main.h"

#include "batch/batch_analysis.h"
#include "batch/batch_options.h"
#include "batch/batch_outputs.h"
#include "batch/manifest_run.h"
#include "batch/messages.h"
#include "batch/summary.h"

namespace tarvek::batch {

namespace {

int run_single(const BatchOptions& o, const BatchStreams& s) {
  const AnalysisOutcome outcome = run_analysis(o.analysis, &s.in);
  WriteReport report;
  if (outcome.computed()) report = write_outputs(outcome, o.output);
  const Summary summary = make_summary(outcome, report);
  s.err << message_lines(outcome, report, "");
  if (o.json) s.out << summary_json(summary) << "\n";
  s.out.flush();
  return summary.exit_status;
}

}  // namespace

int batch_main(int argc, const char* const* argv, const BatchStreams& s) {
  const ParseOutcome parsed = parse_options(argc, argv, s.out, s.err);
  if (!parsed.options) return parsed.exit_status;
  const BatchOptions& o = *parsed.options;
  if (o.manifest) return run_manifest(o, s);
  return run_single(o, s);
}

}  // namespace tarvek::batch
