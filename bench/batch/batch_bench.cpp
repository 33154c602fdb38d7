// tarvek-batch as a whole process, spawned and waited for: one analysis at
// N = 1000 writing the five tables and both figures as PNG (goal under
// 0.6 s), a manifest of 2,000 analyses at N = 100 ending in the summary alone
// with one and with two jobs (analyses per second; goal: two jobs at least
// 1.8 times one job on two cores, measured as the median of runs of one and
// two jobs taken in turns, so that both meet the same load), and one of 200
// writing both figures as PNG per row. The pool alone, in the process, shows what the jobs gain without the
// process's fixed costs (start, the summary's forced write); this binary is
// built apart from tarvek-bench because it takes tarvek-batch's allocator
// settings for the whole process. The machine's
// load counts: compare runs made at the same load.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_analysis.h"
#include "batch/batch_process.h"
#include "batch/memory_reuse.h"
#include "batch/work_pool.h"

namespace {

namespace fs = std::filesystem;

fs::path bench_folder(const std::string& name) {
  return fs::temp_directory_path() / ("tarvek-bench-" + std::to_string(::getpid()) + "-" + name);
}

// Runs tarvek-batch with `args`; its status.
int run_batch(std::vector<std::string> args) { return tarvek::bench::run_batch_process(std::move(args)).status; }

void BM_batch_process_n1000_tables_and_pngs(benchmark::State& state) {
  const fs::path out = bench_folder("n1000");
  for (auto _ : state) {
    if (run_batch({"-P", "15", "-Q", "35", "-N", "1000", "--tables", "--figures", "png", "--out", out.string()}) != 0)
      state.SkipWithError("tarvek-batch failed");
  }
  fs::remove_all(out);
}
BENCHMARK(BM_batch_process_n1000_tables_and_pngs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Rows at N = 100 with counts that take both the exact and the normal
// distribution.
constexpr int manifest_rows = 200;
constexpr int large_manifest_rows = 2000;

// P and Q of row i: both the exact and the normal distribution occur.
std::int64_t row_p(int i) { return 5 + i % 40; }
std::int64_t row_q(int i) { return 7 + (i * 7) % 53; }

// A manifest of `rows` rows in a fresh folder; the arguments that run it.
std::vector<std::string> manifest_args(const fs::path& folder, int rows, int jobs) {
  fs::create_directories(folder);
  {
    std::ofstream m(folder / "m.csv");
    m << "P,Q,N,AUC,out\n";
    for (int i = 0; i < rows; ++i) m << row_p(i) << "," << row_q(i) << ",100,0.6,row" << i << "\n";
  }
  return {"--manifest", (folder / "m.csv").string(), "--jobs", std::to_string(jobs), "--out", folder.string()};
}

void manifest(benchmark::State& state, int rows, const std::vector<std::string>& outputs) {
  const fs::path folder = bench_folder("manifest");
  std::vector<std::string> args = manifest_args(folder, rows, static_cast<int>(state.range(0)));
  args.insert(args.end(), outputs.begin(), outputs.end());
  for (auto _ : state) {
    if (run_batch(args) != 0) state.SkipWithError("tarvek-batch failed");
  }
  state.counters["analyses_per_s"] =
      benchmark::Counter(rows * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  fs::remove_all(folder);
}

void BM_batch_manifest_2000_n100(benchmark::State& state) { manifest(state, large_manifest_rows, {}); }
BENCHMARK(BM_batch_manifest_2000_n100)->ArgName("jobs")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One job and two jobs in turns, each iteration one run of each, so that a
// change of the machine's load meets both; the speed-up is the median of the
// iterations' ratios.
void BM_batch_manifest_2000_n100_speedup(benchmark::State& state) {
  const fs::path folder = bench_folder("speedup");
  const std::vector<std::string> one = manifest_args(folder, large_manifest_rows, 1);
  std::vector<std::string> two = one;
  two[3] = "2";
  std::vector<double> ratios;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const int s1 = run_batch(one);
    const auto t1 = std::chrono::steady_clock::now();
    const int s2 = run_batch(two);
    const auto t2 = std::chrono::steady_clock::now();
    if (s1 != 0 || s2 != 0) state.SkipWithError("tarvek-batch failed");
    ratios.push_back(std::chrono::duration<double>(t1 - t0).count() / std::chrono::duration<double>(t2 - t1).count());
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["speedup"] = ratios[ratios.size() / 2];
  state.counters["speedup_min"] = ratios.front();
  state.counters["speedup_max"] = ratios.back();
  fs::remove_all(folder);
}
BENCHMARK(BM_batch_manifest_2000_n100_speedup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

void BM_batch_manifest_200_n100_pngs(benchmark::State& state) { manifest(state, manifest_rows, {"--figures", "png"}); }
BENCHMARK(BM_batch_manifest_200_n100_pngs)->ArgName("jobs")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The pool over the analyses alone: validation, engine, no files.
void BM_batch_pool_200_n100(benchmark::State& state) {
  tarvek::batch::keep_freed_memory();  // as tarvek-batch's main does
  std::vector<tarvek::batch::AnalysisRequest> requests(manifest_rows);
  for (int i = 0; i < manifest_rows; ++i) {
    requests[static_cast<std::size_t>(i)].positives = std::to_string(row_p(i));
    requests[static_cast<std::size_t>(i)].negatives = std::to_string(row_q(i));
    requests[static_cast<std::size_t>(i)].auc = "0.6";
  }
  const int jobs = static_cast<int>(state.range(0));
  const int helpers = jobs > 1 ? 0 : -1;
  for (auto _ : state) {
    std::vector<tarvek::batch::AnalysisOutcome> outcomes(manifest_rows);
    tarvek::batch::run_pool(manifest_rows, jobs, [&](int i) {
      const auto k = static_cast<std::size_t>(i);
      outcomes[k] = tarvek::batch::run_analysis(requests[k], nullptr, helpers);
    });
    benchmark::DoNotOptimize(outcomes.data());
  }
  state.counters["analyses_per_s"] =
      benchmark::Counter(manifest_rows * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_batch_pool_200_n100)->ArgName("jobs")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
