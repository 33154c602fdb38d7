// Run program: starts a program with an argument vector (posix_spawn, no
// shell), its standard streams from and to files, and waits for it. Used by
// the batch tests that need the real process: standard input, ldd, the
// JSON checker. Guarantees: the exit status, or -1 when it did not exit.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <string>
#include <vector>

extern char** environ;

namespace tarvek::testing {

struct ProgramRun {
  std::vector<std::string> argv;
  std::string stdin_file = "/dev/null";
  std::string stdout_file = "/dev/null";
  std::string stderr_file = "/dev/null";
};

inline int run_program(const ProgramRun& run) {
  std::vector<std::string> words = run.argv;
  std::vector<char*> args;
  for (auto& a : words) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, run.stdin_file.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, run.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, run.stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace tarvek::testing
