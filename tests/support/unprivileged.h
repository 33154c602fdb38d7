// Unprivileged: runs a check in a child process that has given up root, so
// that a test of what an ordinary user may not do also runs where the tests
// run as root (CI). Used by the tests of unreadable files.
// Guarantees: the check never runs with root's rights; the caller learns
// whether it held, or that the rights could not be given up.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace tarvek::testing {

enum class CheckEnd { held, failed, no_user };

// Runs `check` as the user nobody (uid and gid 65534, no groups) when the
// process is root, and in the process itself otherwise. Call it while the
// process has one thread: the child is a fork.
inline CheckEnd as_unprivileged_user(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check() ? CheckEnd::held : CheckEnd::failed;
  const pid_t pid = ::fork();
  if (pid < 0) return CheckEnd::no_user;
  if (pid == 0) {
    constexpr uid_t nobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
        ::setresuid(nobody, nobody, nobody) != 0 || ::geteuid() == 0)
      ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return CheckEnd::failed;
  return WEXITSTATUS(status) == 0 ? CheckEnd::held : WEXITSTATUS(status) == 1 ? CheckEnd::failed : CheckEnd::no_user;
}

}  // namespace tarvek::testing
