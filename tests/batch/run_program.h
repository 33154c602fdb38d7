// Run program: starts a program with an argument vector (posix_spawn, no
// shell), its standard streams from and to files, and waits for it. Used by
// the batch tests that need the real process: standard input, ldd, the
// JSON checker, the signals. Guarantees: the exit status, or -1 when it did
// not exit; a bounded wait never leaves the program running.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tarvek::testing {

struct ProgramRun {
  std::vector<std::string> argv;
  std::string stdin_file = "/dev/null";
  std::string stdout_file = "/dev/null";
  std::string stderr_file = "/dev/null";
};

// Starts the program and returns its process id, or -1.
inline pid_t start_program(const ProgramRun& run) {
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
  return spawned == 0 ? pid : -1;
}

// How a started program ended: its exit status, or the signal that ended it.
struct ProgramEnd {
  int exit_status = -1;
  int signal = 0;
};

inline ProgramEnd wait_program(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return {};
  if (WIFSIGNALED(status)) return {-1, WTERMSIG(status)};
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0};
}

inline int run_program(const ProgramRun& run) { return wait_program(start_program(run)).exit_status; }

// As wait_program, for at most `limit`: a program still running then is
// killed (SIGKILL), so a test of a program that should have ended fails
// instead of hanging.
inline ProgramEnd wait_program_for(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return {};
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      return wait_program(pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFSIGNALED(status)) return {-1, WTERMSIG(status)};
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0};
}

}  // namespace tarvek::testing
