// Batch options: what one command line of tarvek-batch asks for, parsed with
// CLI11. Used by batch_main; the texts of the inputs stay texts, so they meet
// the window's own rules. Guarantees: a usage error never starts any work.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "batch/scores_file.h"

namespace tarvek::batch {

// The most score columns one comparison takes: 190 pairs already.
inline constexpr std::size_t max_compared_scores = 20;

// The inputs of one analysis exactly as the window's entries would hold them.
struct AnalysisRequest {
  std::string positives, negatives;   // P and Q as text
  int resolution = 100;               // the slider, 0 ... 1000
  std::string auc = "0.51", f1 = "0.65", h1 = "0.75";
  std::string title;
  std::optional<std::string> data;    // data-file path; "-" is standard input
  std::string view = "earth";         // "earth", "med" or "math"
  // Scored cases instead of counts: P, Q and the ROC points come from them;
  // "-" is standard input.
  std::optional<std::string> scores;
  ScoresOptions scores_options;
  bool precise_tails = false;         // JSON and summary p-values as tails
  // Curves compared (several score columns in scores_options, or a second
  // group's scores file with the same columns), their intervals at conf_level.
  std::vector<std::string> more_score_columns;
  std::optional<std::string> second_scores;
  double conf_level = 0.95;
  bool conf_level_given = false;
};

// Which files one analysis writes, and where.
struct OutputRequest {
  std::filesystem::path out_dir = ".";
  bool tables = false;
  std::vector<std::string> figure_formats;  // extensions, lower case, each once
  std::optional<std::filesystem::path> zip;
  int width_px = 695, height_px = 600;      // the window's canvas
  std::optional<std::filesystem::path> points_file;  // the scores' ROC points as a data file
  // The files the whole run reads (a manifest's rows share one list), resolved,
  // each with what it is: never written, nor are the analysis's own inputs.
  std::shared_ptr<const std::map<std::filesystem::path, std::string>> run_inputs;

  bool writes_files() const { return tables || !figure_formats.empty() || zip.has_value(); }
};

// One of N processes sharing a manifest (--shard K/N): rows K, K + N, ...
struct Shard {
  int index = 1;  // K, from 1
  int count = 1;  // N
};

struct BatchOptions {
  AnalysisRequest analysis;
  OutputRequest output;
  bool json = false;
  // Manifest mode: one analysis per row; the options above are the defaults
  // of the rows' empty or missing cells.
  std::optional<std::filesystem::path> manifest;
  std::optional<std::filesystem::path> summary;  // default: <out>/summary.csv
  int jobs = 1;
  // The thread budget of the whole run: the CPUs the process may use, read
  // once here. The jobs share it; each job's share bounds the helper threads
  // of its analysis (the engine's lattice, the data-file reader, the archive).
  int threads = 1;
  std::optional<Shard> shard;  // only this share of the manifest's rows
  // Merge mode: these summaries joined into the file `output.out_dir` names.
  std::vector<std::filesystem::path> merge_summaries;
};

// Either options to run, or a finished answer (help, version, usage error)
// with the status to exit with; its text has gone to `out` or `err`.
struct ParseOutcome {
  std::optional<BatchOptions> options;
  int exit_status = 0;
};

inline constexpr int exit_ok = 0;
inline constexpr int exit_write_failed = 1;
inline constexpr int exit_input_failed = 2;  // usage errors too

inline constexpr const char* title_not_utf8 = "the title is not valid UTF-8";

ParseOutcome parse_options(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// "695x600" -> {695, 600}; each side a whole number from 16 to 10000.
std::optional<std::pair<int, int>> parse_figure_size(const std::string& text);

// The usual number of jobs: one per CPU this process may use, at least one.
int default_jobs();

}  // namespace tarvek::batch
