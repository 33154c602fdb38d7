// The user's ROC data file: reading a 1,000,000-line file must take well
// under a second, and a press that reads one at most three presses without.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/user_roc_file.h"
#include "engine/usable_cpus.h"
#include "million_points.h"

namespace {

std::string million_line_file() {
  const auto path = std::filesystem::temp_directory_path() /
                    ("tarvek_bench_roc_" + std::to_string(::getpid()) + ".csv");
  std::ofstream out(path);
  out << "FPR,TPR\n";
  for (int i = 0; i < 1'000'000; ++i)
    out << (i / 1e6) << ',' << ((i + 0.5) / 1e6) << '\n';
  return path.string();
}

void BM_ReadUserRocData_1M_lines(benchmark::State& state) {
  const std::string path = million_line_file();
  for (auto _ : state) {
    auto reading = tarvek::analysis::read_user_roc_data(path, tarvek::engine::usable_cpus() - 1);
    if (reading.data.x.size() != 1'000'000) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(reading);
  }
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadUserRocData_1M_lines)->Unit(benchmark::kMillisecond);

// The million points of a classifier's ROC curve, six decimals each.
void BM_read_million_point_file(benchmark::State& state) {
  const std::string& path = tarvek::bench::million_point_file();
  for (auto _ : state) {
    auto reading = tarvek::analysis::read_user_roc_data(path, tarvek::engine::usable_cpus() - 1);
    if (reading.data.x.size() != 1'000'000) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(reading);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_read_million_point_file)->Unit(benchmark::kMillisecond);

}  // namespace
