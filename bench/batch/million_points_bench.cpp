// tarvek-batch with a data file of a million points against the same
// analysis without a file, both writing their figures as PNG, as whole
// processes: at most three times the time, and the process's peak memory
// (peak_rss_MB, the largest of its runs) under 300 MB.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "million_points.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Finished {
  int status = -1;
  long peak_rss_kb = 0;
};

// Runs tarvek-batch with `args`, its output streams discarded.
Finished run_batch(std::vector<std::string> args) {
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
  Finished f;
  if (spawned != 0) return f;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return f;
  f.status = WEXITSTATUS(status);
  f.peak_rss_kb = usage.ru_maxrss;
  return f;
}

void BM_batch_png_million_points(benchmark::State& state) {
  const fs::path out = fs::temp_directory_path() / ("tarvek-bench-" + std::to_string(::getpid()) + "-million");
  std::vector<std::string> args = {"-P", "15", "-Q", "35", "--figures", "png", "--out", out.string()};
  if (state.range(0) == 1) {
    args.push_back("--data");
    args.push_back(tarvek::bench::million_point_file());
  }
  long peak = 0;
  for (auto _ : state) {
    const Finished f = run_batch(args);
    if (f.status != 0) state.SkipWithError("tarvek-batch failed");
    peak = std::max(peak, f.peak_rss_kb);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
  fs::remove_all(out);
}
BENCHMARK(BM_batch_png_million_points)->ArgName("file")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
