// OtherApplication: a separate process that owns the clipboard with a given
// text for as long as the object lives, as another program on the display.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

// POSIX leaves this declaration to the program. Passing it to posix_spawn gives the child this
// process's environment, DISPLAY included.
extern char** environ;

namespace tarvek::testing {

// The constructor returns only once the child has reported "ready"; the destructor ends the
// child's input and waits for it to exit.
class OtherApplication {
 public:
  explicit OtherApplication(const std::string& clipboard_text) {
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&fa, from_child[1], STDOUT_FILENO);
    // The child keeps the pipes only as its stdin and stdout. A leftover copy of to_child[1] in
    // the child would hold its own input open, so it would never see end of file.
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]})
      posix_spawn_file_actions_addclose(&fa, fd);
    const std::string program = TARVEK_CLIPBOARD_OWNER;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(clipboard_text.c_str()),
                    nullptr};
    const int rc = posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(to_child[0]);
    ::close(from_child[1]);
    input_ = to_child[1];
    const int output = from_child[0];
    if (rc != 0) {
      ::close(output);
      throw std::runtime_error("cannot start the clipboard owner");
    }
    // Wait for "ready": by then it owns the clipboard.
    std::string said;
    pollfd p{output, POLLIN, 0};
    char c;
    // Reads byte by byte to stop right at the newline. The 10 s limit holds for each byte; a
    // timeout, end of file or error leaves the text incomplete, and the check below throws.
    while (said.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0 && ::read(output, &c, 1) == 1)
      said += c;
    ::close(output);
    if (said != "ready\n") throw std::runtime_error("the clipboard owner did not start");
  }

  // Closing comes first: waitpid blocks until the child exits, which it is expected to do at the
  // end of its input.
  ~OtherApplication() {
    ::close(input_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

  // A copy would close the same descriptor and wait for the same child twice.
  OtherApplication(const OtherApplication&) = delete;
  OtherApplication& operator=(const OtherApplication&) = delete;

 private:
  pid_t pid_ = 0;
  int input_ = -1;
};

}  // namespace tarvek::testing
