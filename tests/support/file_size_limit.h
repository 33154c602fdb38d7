// File size limit: while it lives, no file of this process may grow beyond a given size.
// Used by the tests of file writers to fail a write part-way, as a full disk does, for any user.
// Guarantees: writes beyond the limit fail with EFBIG (the signal that would kill is ignored);
// the previous limit and signal handling come back when it goes.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace tarvek::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lowered = old_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = SIG_DFL;
};

}  // namespace tarvek::testing
