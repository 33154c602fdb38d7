// Batch main: the whole tarvek-batch program behind its entry point, with its
// streams given, so tests run it in the process. Used by main.cpp.
// Guarantees: returns the exit status; prints results only on `out` and
// messages, progress and counts only on `err`.
#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace tarvek::batch {

struct BatchStreams {
  std::istream& in;   // standard input: the data of --data -
  std::ostream& out;  // standard output: --help, --version, --json
  std::ostream& err;  // standard error: messages, progress, counts
  bool err_is_terminal = false;  // progress is shown only on a terminal
};

// Flushes standard output; false, with a line on standard error, when it
// could not take everything (a full disk, a closed pipe).
bool stdout_written(const BatchStreams& streams);

// A signal came while the run's inputs were read: one line saying so, and
// the signal's exit status.
int stopped_while_reading(const BatchStreams& streams, const std::string& what);

int batch_main(int argc, const char* const* argv, const BatchStreams& streams);

}  // namespace tarvek::batch
