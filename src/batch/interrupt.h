// Interrupt: SIGINT and SIGTERM turned into a request to stop that the runs
// check between rows, files and archive entries, so that every file is left
// whole or not at all. Used by main.cpp (which installs the handlers), the
// single run, the manifest run and the files one analysis writes.
// Guarantees: the handler only stores the signal, wakes every wait for input
// and gives both signals back their default action (all async-signal-safe),
// so a blocked open or read ends at the first and a second of either ends the
// program at once.
#pragma once

#include <stdexcept>

#include "batch/summary.h"

namespace tarvek::batch {

// Thrown inside a write that notices the request, to undo it (an archive's
// work folder); never leaves the program.
class Interrupted : public std::runtime_error {
 public:
  Interrupted() : std::runtime_error("interrupted") {}
};

void install_interrupt_handlers();

// 0, or the first of SIGINT and SIGTERM that came.
int interrupt_signal();

// A descriptor that turns readable once a signal came and stays so, for a
// wait on input to watch beside its own (interruptible_input.h); -1 while no
// handler is installed.
int interrupt_wake_fd();

// The exit status of a run stopped by `signal`: 128 + its number (130 for
// SIGINT, 143 for SIGTERM), as a shell reports a program the signal ended.
int interrupted_status(int signal);

// "SIGINT", "SIGTERM".
const char* signal_name(int signal);

// Throws Interrupted when a signal has come.
void stop_if_interrupted();

// An analysis whose files were cut short: status "interrupted", the exit
// status of the signal, a note.
void mark_interrupted(Summary& summary, int signal);

}  // namespace tarvek::batch
