#include "batch/interrupt.h"

#include <signal.h>

#include <atomic>

namespace tarvek::batch {

namespace {

// Lock-free, so the handler may store into it.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void on_signal(int signal) {
  int none = 0;
  received.compare_exchange_strong(none, signal);
}

}  // namespace

void install_interrupt_handlers() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: a second signal takes its default action and ends the
  // program at once, for a user who will not wait for the running writes.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int interrupt_signal() { return received.load(); }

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
