// tarvek-batch with a data file of a million points against the same
// analysis without a file, both writing their figures as PNG, as whole
// processes: at most three times the time, and the process's peak memory
// (peak_rss_MB, the largest of its runs) under 300 MB.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch_process.h"
#include "million_points.h"

namespace {

namespace fs = std::filesystem;

void BM_batch_png_million_points(benchmark::State& state) {
  const fs::path out = fs::temp_directory_path() / ("tarvek-bench-" + std::to_string(::getpid()) + "-million");
  std::vector<std::string> args = {"-P", "15", "-Q", "35", "--figures", "png", "--out", out.string()};
  if (state.range(0) == 1) {
    args.push_back("--data");
    args.push_back(tarvek::bench::million_point_file());
  }
  long peak = 0;
  for (auto _ : state) {
    const tarvek::bench::BatchFinished f = tarvek::bench::run_batch_process(args);
    if (f.status != 0) state.SkipWithError("tarvek-batch failed");
    peak = std::max(peak, f.peak_rss_kb);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
  fs::remove_all(out);
}
BENCHMARK(BM_batch_png_million_points)->ArgName("file")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
