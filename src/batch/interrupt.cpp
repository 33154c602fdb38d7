#include "batch/interrupt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace tarvek::batch {

namespace {

// Lock-free, so the handler may store into it.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The pipe the handler writes one byte into; never drained, so every wait,
// on whichever thread, sees it readable from then on.
int wake_read = -1;
int wake_write = -1;

void default_action(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

extern "C" void on_signal(int signal) {
  int none = 0;
  if (!received.compare_exchange_strong(none, signal)) {
    // A second signal that came on another thread while the first was
    // handled: it ends the program as if no handler had been installed
    // (blocked here, so it strikes once the handler returns).
    default_action(signal);
    raise(signal);
    return;
  }
  const int saved = errno;
  if (wake_write >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_write, &byte, 1);
  }
  errno = saved;
  // A user who will not wait for the running writes sends either signal
  // again and the program ends at once.
  default_action(SIGINT);
  default_action(SIGTERM);
}

}  // namespace

void install_interrupt_handlers() {
  int ends[2];
  if (wake_read < 0 && ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read = ends[0];
    wake_write = ends[1];
  }
  struct sigaction action {};
  action.sa_handler = on_signal;
  // Both held off while one is handled, so that a second one cannot slip in
  // before the default actions are back.
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  // No SA_RESTART: a call blocked on a pipe, a terminal or a FIFO returns
  // (EINTR) on the thread that took the signal; the waits of
  // interruptible_input.h also watch the wake pipe, for the other threads.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int interrupt_signal() { return received.load(); }

int interrupt_wake_fd() { return wake_read; }

int interrupted_status(int signal) { return 128 + signal; }

const char* signal_name(int signal) {
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  return "a signal";
}

void stop_if_interrupted() {
  if (interrupt_signal() != 0) throw Interrupted();
}

void mark_interrupted(Summary& summary, int signal) {
  summary.status = "interrupted";
  summary.exit_status = interrupted_status(signal);
  summary.notes.push_back(std::string("interrupted by ") + signal_name(signal) +
                          " before all its files were written");
}

}  // namespace tarvek::batch
