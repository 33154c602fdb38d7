// tarvek-batch as a whole process, spawned and waited for: one analysis at
// N = 1000 writing the five tables and both figures as PNG (goal under
// 0.6 s), and a manifest of 200 analyses at N = 100 with one and with two
// jobs (analyses per second; goal: two jobs at least 1.8 times one job on two
// cores). The machine's load counts: compare runs made at the same load.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path bench_folder(const std::string& name) {
  return fs::temp_directory_path() / ("tarvek-bench-" + std::to_string(::getpid()) + "-" + name);
}

// Runs tarvek-batch with `args`, its output streams discarded; its status.
int run_batch(std::vector<std::string> args) {
  args.insert(args.begin(), TARVEK_BATCH_PATH);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void BM_batch_process_n1000_tables_and_pngs(benchmark::State& state) {
  const fs::path out = bench_folder("n1000");
  for (auto _ : state) {
    if (run_batch({"-P", "15", "-Q", "35", "-N", "1000", "--tables", "--figures", "png", "--out", out.string()}) != 0)
      state.SkipWithError("tarvek-batch failed");
  }
  fs::remove_all(out);
}
BENCHMARK(BM_batch_process_n1000_tables_and_pngs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// 200 rows at N = 100 with counts that take both the exact and the normal
// distribution; each analysis ends in the summary only, so the pool's share
// of the time is what is measured.
void BM_batch_manifest_200_n100(benchmark::State& state) {
  const fs::path folder = bench_folder("manifest");
  fs::create_directories(folder);
  {
    std::ofstream m(folder / "m.csv");
    m << "P,Q,N,AUC\n";
    for (int i = 0; i < 200; ++i) m << 5 + i % 40 << "," << 7 + (i * 7) % 53 << ",100,0.6\n";
  }
  const std::string jobs = std::to_string(state.range(0));
  for (auto _ : state) {
    if (run_batch({"--manifest", (folder / "m.csv").string(), "--jobs", jobs, "--out", folder.string()}) != 0)
      state.SkipWithError("tarvek-batch failed");
  }
  state.counters["analyses_per_s"] =
      benchmark::Counter(200.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  fs::remove_all(folder);
}
BENCHMARK(BM_batch_manifest_200_n100)->ArgName("jobs")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
