// Scored cases: 1,000,000 cases read from a CSV file, sorted and reduced to
// ROC points, as --scores does before the analysis. Goal under 0.5 s. The
// scores have three decimals, so most cases share theirs with others (ties),
// as real forecasts of a probability do.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "batch/roc_points.h"
#include "batch/scores_file.h"

namespace {

namespace fs = std::filesystem;

fs::path scores_file(std::size_t cases) {
  const fs::path file = fs::temp_directory_path() / ("tarvek-bench-" + std::to_string(::getpid()) + "-scores.csv");
  std::mt19937_64 rng(5);
  std::normal_distribution<double> event(0.6, 0.2), none(0.4, 0.2);
  std::string text = "outcome,score\n";
  char line[64];
  for (std::size_t i = 0; i < cases; ++i) {
    const bool is_event = rng() % 3 == 0;
    const int n = std::snprintf(line, sizeof line, "%d,%.3f\n", is_event ? 1 : 0, is_event ? event(rng) : none(rng));
    text.append(line, static_cast<std::size_t>(n));
  }
  std::FILE* f = std::fopen(file.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return file;
}

void BM_scores_1M(benchmark::State& state) {
  const fs::path file = scores_file(1'000'000);
  std::size_t points = 0;
  for (auto _ : state) {
    tarvek::batch::Scores s = tarvek::batch::read_scores_file(file.string(), {});
    const tarvek::batch::RocPoints p = tarvek::batch::roc_points(std::move(s.events), std::move(s.non_events));
    points = p.x.size();
    benchmark::DoNotOptimize(p.x.data());
  }
  state.counters["points"] = static_cast<double>(points);
  fs::remove(file);
}
BENCHMARK(BM_scores_1M)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
