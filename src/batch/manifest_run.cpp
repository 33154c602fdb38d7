#include "batch/manifest_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_analysis.h"
#include "batch/batch_outputs.h"
#include "batch/interrupt.h"
#include "batch/json_text.h"
#include "batch/manifest.h"
#include "batch/manifest_shard.h"
#include "batch/messages.h"
#include "batch/summary.h"
#include "batch/target_claims.h"
#include "batch/work_pool.h"
#include "files/atomic_file.h"

namespace tarvek::batch {

namespace {

namespace fs = std::filesystem;

constexpr const char* not_run_status = "not run";

struct RowResult {
  Summary summary;
  std::string messages;
  std::string csv = {};  // the summary's row, made on the worker: the caller only joins them
};

// The helpers each analysis may start once `jobs` share the run's thread
// budget: with a job per CPU every analysis stays on its own thread, with
// fewer jobs each may use its share of the rest.
int helpers_per_job(int threads, int jobs) { return std::max(1, threads / std::max(jobs, 1)) - 1; }

// A row the pool did not start, or whose inputs a signal cut short.
RowResult not_run(int row, int signal, bool precise_tails) {
  Summary summary = row_error_summary(row, std::string("not run: interrupted by ") + signal_name(signal), precise_tails);
  summary.status = not_run_status;
  summary.exit_status = interrupted_status(signal);
  return {std::move(summary), ""};
}

RowResult run_row(const ManifestRow& row, int helpers) {
  const std::string where = "row " + std::to_string(row.row) + ": ";
  if (!row.error.empty()) return {row_error_summary(row.row, row.error, row.analysis.precise_tails), "tarvek-batch: " + where + "error: " + row.error + "\n"};
  try {
    const AnalysisOutcome outcome = run_analysis(row.analysis, nullptr, helpers);
    WriteReport report;
    if (outcome.computed()) report = write_outputs(outcome, row.output, helpers);
    Summary summary = make_summary(outcome, report);
    summary.row = row.row;
    if (report.interrupted) mark_interrupted(summary, interrupt_signal());
    return {std::move(summary), message_lines(outcome, report, where)};
  } catch (const Interrupted&) {
    return not_run(row.row, interrupt_signal(), row.analysis.precise_tails);
  } catch (const std::exception& e) {
    // Out of memory or threads: this row fails, the others still run.
    const std::string reason = failure_reason(e);
    return {row_error_summary(row.row, reason, row.analysis.precise_tails), "tarvek-batch: " + where + "error: " + reason + "\n"};
  }
}

// "\r<count>" on a terminal, at most ten times a second, cleared at the end.
class Progress {
 public:
  Progress(std::ostream& err, bool shown, int total) : err_(err), shown_(shown), total_(total) {}

  void done_one() {
    const int done = ++done_;
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard<std::mutex> lock(mutex_);
    if (done < total_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    err_ << "\rtarvek-batch: " << done << " of " << total_ << " analyses done" << std::flush;
  }
  void finish() {
    if (shown_ && total_ > 0) err_ << "\r\033[K" << std::flush;
  }

 private:
  std::ostream& err_;
  const bool shown_;
  const int total_;
  std::atomic<int> done_{0};
  std::mutex mutex_;
  std::chrono::steady_clock::time_point last_{};
};

std::string counts_line(const std::vector<RowResult>& results, const fs::path& summary, bool summary_written,
                        int signal) {
  int ok = 0, warning = 0, failed = 0, interrupted = 0, never = 0;
  for (const RowResult& r : results) {
    if (r.summary.status == "ok") ++ok;
    else if (r.summary.status == "warning") ++warning;
    else if (r.summary.status == "interrupted") ++interrupted;
    else if (r.summary.status == not_run_status) ++never;
    else ++failed;
  }
  std::string line = "tarvek-batch: ";
  if (signal != 0) line += std::string("interrupted by ") + signal_name(signal) + ": ";
  line += std::to_string(results.size()) + " analyses: " + std::to_string(ok) + " ok, " + std::to_string(warning) +
          " with warnings, " + std::to_string(failed) + " failed";
  if (signal != 0)
    line += ", " + std::to_string(interrupted) + " interrupted, " + std::to_string(never) + " not run";
  line += "; ";
  line += summary_written ? "summary in \"" + summary.string() + "\"" : std::string("no summary written");
  return line + "\n";
}

// A manifest refused before any row: a script reading --json still gets an
// answer, one object in place of the rows' array.
int refused_run(const BatchOptions& o, const BatchStreams& s, const std::string& reason) {
  if (!o.json) return exit_input_failed;
  s.out << "{\n  \"status\": \"error\",\n  \"exit_status\": " << exit_input_failed
        << ",\n  \"errors\": [" << json_string(reason) << "]\n}\n";
  stdout_written(s);  // says so when it fails; the status is 2 either way
  return exit_input_failed;
}

}  // namespace

int run_manifest(const BatchOptions& o, const BatchStreams& s) {
  std::vector<ManifestRow> rows;
  try {
    rows = read_manifest(*o.manifest, o);
  } catch (const ManifestError& e) {
    s.err << "tarvek-batch: error: " << e.what() << "\n";
    return refused_run(o, s, e.what());
  } catch (const Interrupted&) {
    return stopped_while_reading(s, "the manifest");
  }

  // Checked against every row: another shard's rows write beside this one.
  const fs::path summary = o.summary ? *o.summary : default_summary_path(o.output.out_dir, o.shard);
  if (const auto conflict = summary_conflict(summary, rows, *o.manifest)) {
    s.err << "tarvek-batch: error: " << *conflict << "; nothing was run\n";
    return refused_run(o, s, *conflict + "; nothing was run");
  }
  const int manifest_rows = static_cast<int>(rows.size());
  if (o.shard) rows = rows_of_shard(std::move(rows), *o.shard);

  std::vector<RowResult> results(rows.size());
  Progress progress(s.err, s.err_is_terminal, static_cast<int>(rows.size()));
  const int helpers = helpers_per_job(o.threads, o.jobs);
  run_pool(static_cast<int>(rows.size()), o.jobs, [&](int i) {
    const ManifestRow& row = rows[static_cast<std::size_t>(i)];
    RowResult& r = results[static_cast<std::size_t>(i)];
    // After a signal no row is begun; the running ones stop between files.
    if (const int signal = interrupt_signal()) {
      r = not_run(row.row, signal, row.analysis.precise_tails);
    } else {
      r = run_row(row, helpers);
      progress.done_one();
    }
    r.summary.manifest_rows = manifest_rows;
    r.csv = summary_csv_row(r.summary);
  });
  progress.finish();

  int status = exit_ok;
  std::string csv = summary_csv_header(o.analysis.precise_tails);
  for (const RowResult& r : results) {
    s.err << r.messages;
    csv += r.csv;
    status = std::max(status, r.summary.exit_status);
  }

  std::vector<std::string> written_files;
  for (const RowResult& r : results) written_files.insert(written_files.end(), r.summary.files.begin(), r.summary.files.end());
  bool written = true;
  try {
    // A figure's name is known only once its row ran.
    if (const auto conflict = summary_conflict(summary, {}, *o.manifest, written_files))
      throw std::runtime_error(*conflict + "; it was not written");
    std::error_code ec;
    if (summary.has_parent_path()) fs::create_directories(summary.parent_path(), ec);
    files::write_file(summary, csv);
  } catch (const std::exception& e) {
    s.err << "tarvek-batch: error: " << e.what() << "\n";
    status = std::max(status, exit_write_failed);
    written = false;
  }

  if (o.json) {
    s.out << "[";
    for (std::size_t i = 0; i < results.size(); ++i) s.out << (i ? ",\n  " : "\n  ") << summary_json(results[i].summary, "  ");
    s.out << (results.empty() ? "]\n" : "\n]\n");
    if (!stdout_written(s)) status = std::max(status, exit_write_failed);
  }
  const int signal = interrupt_signal();
  s.err << counts_line(results, summary, written, signal);
  return signal != 0 ? interrupted_status(signal) : status;
}

}  // namespace tarvek::batch
