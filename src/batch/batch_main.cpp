/*
 * Takes one command line from its arguments to the exit status. Parsing yields either options or a
 * finished answer; with options, one mode runs: joining summaries, a manifest, or a single
 * analysis. The single run goes from the analysis through the files and the summary to the
 * messages, and only then to standard output. A signal seen on the way replaces the summary's exit
 * status with its own.
 */
#include "batch/batch_main.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "batch/batch_analysis.h"
#include "batch/batch_options.h"
#include "batch/batch_outputs.h"
#include "batch/interrupt.h"
#include "batch/manifest_run.h"
#include "batch/messages.h"
#include "batch/plain_answer.h"
#include "batch/summary.h"
#include "batch/summary_merge.h"
#include "files/source_date.h"

namespace tarvek::batch {

namespace {

int run_single(const BatchOptions& o, const BatchStreams& s) {
  AnalysisOutcome outcome;
  try {
    // The calling thread counts against the budget, so a budget of 8 leaves 7 helpers.
    outcome = run_analysis(o.analysis, &s.in, o.threads - 1);
  } catch (const Interrupted&) {
    return stopped_while_reading(s, "its input");
  }
  WriteReport report;
  // write_outputs reads the results without testing for them, so an analysis that was not computed
  // skips it and keeps an empty report.
  if (outcome.computed()) report = write_outputs(outcome, o.output, o.threads - 1);
  Summary summary = make_summary(outcome, report);
  s.err << message_lines(outcome, report, "");
  // Once a signal came the run counts as stopped by it, its files whole or absent.
  if (const int signal = interrupt_signal()) {
    // The summary is marked only when the report says files were held back; the exit status
    // changes even if the signal came after the last file.
    if (report.interrupted) mark_interrupted(summary, signal);
    summary.exit_status = interrupted_status(signal);
    s.err << "tarvek-batch: interrupted by " << signal_name(signal) << "; " << report.files.size()
          << (report.files.size() == 1 ? " file" : " files") << " written\n";
  }
  if (o.json)
    s.out << summary_json(summary) << "\n";
  else if (!o.output.writes_files())
    s.out << plain_answer(outcome);  // asked for nothing: the answer itself
  else
    return summary.exit_status;
  // The larger status wins: a failed print turns 0 into 1 but leaves a 2 as it is.
  return stdout_written(s) ? summary.exit_status : std::max(summary.exit_status, exit_write_failed);
}

}  // namespace

int stopped_while_reading(const BatchStreams& s, const std::string& what) {
  const int signal = interrupt_signal();
  s.err << "tarvek-batch: interrupted by " << signal_name(signal) << " while reading " << what
        << "; nothing was run\n";
  return interrupted_status(signal);
}

bool stdout_written(const BatchStreams& s) {
  // Buffered text may fail only when it is flushed, so the stream is tested afterwards.
  s.out.flush();
  if (s.out) return true;
  s.err << "tarvek-batch: error: cannot write standard output\n";
  return false;
}

int batch_main(int argc, const char* const* argv, const BatchStreams& s) {
  const ParseOutcome parsed = parse_options(argc, argv, s.out, s.err);
  if (!parsed.options) return parsed.exit_status;
  const BatchOptions& o = *parsed.options;
  // A reproducible build that sets the date wrongly should fail, not get files dated now.
  if (o.output.writes_files() && files::source_date_malformed()) {
    s.err << "tarvek-batch: error: " << files::source_date_variable
          << " must be a whole number of seconds since 1970-01-01 00:00 UTC, from 0 to "
          << files::last_source_date << ", not \"" << std::getenv(files::source_date_variable) << "\"\n";
    return exit_input_failed;
  }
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
