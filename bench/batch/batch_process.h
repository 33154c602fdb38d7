// Batch process: tarvek-batch run as a whole process (posix_spawn, no shell),
// its output streams discarded, and waited for. Used by the benchmarks that
// time the program as a user starts it.
// Guarantees: status is -1 when the program could not start or did not exit.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace tarvek::bench {

struct BatchFinished {
  int status = -1;
  long peak_rss_kb = 0;  // the process's largest resident set
};

inline BatchFinished run_batch_process(std::vector<std::string> args) {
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
  BatchFinished f;
  if (spawned != 0) return f;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return f;
  f.status = WEXITSTATUS(status);
  f.peak_rss_kb = usage.ru_maxrss;
  return f;
}

}  // namespace tarvek::bench
