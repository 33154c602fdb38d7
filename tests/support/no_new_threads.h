// No new threads: while one of these lives, starting a thread fails in this
// process as it does when the system has no memory or threads to give.
// Used by the tests of what runs when a worker thread cannot be started.
// Guarantees: the process's default thread attributes are restored at the end.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>

namespace tarvek::testing {

class NoNewThreads {
 public:
  NoNewThreads() {
    if (::pthread_getattr_default_np(&saved_) != 0) return;
    pthread_attr_t huge;
    ::pthread_attr_init(&huge);
    // A default stack larger than any address space: every pthread_create
    // (std::thread's too) fails to map it and reports EAGAIN.
    active_ = ::pthread_attr_setstacksize(&huge, std::size_t{1} << 62) == 0 &&
              ::pthread_setattr_default_np(&huge) == 0;
    ::pthread_attr_destroy(&huge);
  }
  ~NoNewThreads() {
    if (active_) ::pthread_setattr_default_np(&saved_);
    ::pthread_attr_destroy(&saved_);
  }
  NoNewThreads(const NoNewThreads&) = delete;
  NoNewThreads& operator=(const NoNewThreads&) = delete;

  // False when this system would not take the setting; the test should skip.
  bool active() const { return active_; }

 private:
  pthread_attr_t saved_{};
  bool active_ = false;
};

}  // namespace tarvek::testing
