// Curves compared as a user runs them: tarvek-batch as a whole process reading a scores file
// and comparing its score columns (--json; N = 1, so the lattice costs nothing). BM_compare_1M:
// 1,000,000 cases, two scores, goal under 0.3 s; BM_compare_10M_3: 10,000,000 cases, three
// scores, for linear growth. peak_rss_MB is the process's largest resident set.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "batch/batch_process.h"

namespace {

namespace fs = std::filesystem;

// Correlated scores with four decimals (ties, as forecasts have), a third
// of the cases events.
fs::path compared_scores_file(std::size_t cases, int scores) {
  const fs::path file = fs::temp_directory_path() /
                        ("tarvek-bench-" + std::to_string(::getpid()) + "-compare-" + std::to_string(cases) + ".csv");
  std::mt19937_64 rng(11);
  std::normal_distribution<double> unit;
  std::FILE* f = std::fopen(file.c_str(), "wb");
  std::fputs(scores == 2 ? "outcome,a,b\n" : "outcome,a,b,c\n", f);
  char line[96];
  for (std::size_t i = 0; i < cases; ++i) {
    const int event = rng() % 3 == 0 ? 1 : 0;
    const double shared = unit(rng);
    const double a = shared + event * 0.8 + unit(rng) * 0.5, b = shared + event * 0.6 + unit(rng) * 0.7;
    const int n = scores == 2 ? std::snprintf(line, sizeof line, "%d,%.4f,%.4f\n", event, a, b)
                              : std::snprintf(line, sizeof line, "%d,%.4f,%.4f,%.4f\n", event, a, b,
                                              event * 0.3 + unit(rng));
    std::fwrite(line, 1, static_cast<std::size_t>(n), f);
  }
  std::fclose(f);
  return file;
}

void run_comparison(benchmark::State& state, std::size_t cases, int scores) {
  const fs::path file = compared_scores_file(cases, scores);
  const std::vector<std::string> args = {"--scores", file.string(), "--score", scores == 2 ? "a,b" : "a,b,c",
                                         "-N",       "1",           "--json"};
  long peak = 0;
  for (auto _ : state) {
    const tarvek::bench::BatchFinished f = tarvek::bench::run_batch_process(args);
    if (f.status != 0) state.SkipWithError("tarvek-batch failed");
    peak = std::max(peak, f.peak_rss_kb);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
  fs::remove(file);
}

void BM_compare_1M(benchmark::State& state) { run_comparison(state, 1'000'000, 2); }
BENCHMARK(BM_compare_1M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_compare_10M_3(benchmark::State& state) { run_comparison(state, 10'000'000, 3); }
BENCHMARK(BM_compare_10M_3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
