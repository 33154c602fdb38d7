// tarvek-batch: TARVEK's analysis, tables, figures and archive from the
// command line, for scripts and many data sets; no window, no Tk.
#include <unistd.h>

#include <iostream>

#include "batch/batch_main.h"
#include "batch/interrupt.h"
#include "batch/interruptible_input.h"
#include "batch/memory_reuse.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  tarvek::batch::keep_freed_memory();
  tarvek::batch::install_interrupt_handlers();
  // Not std::cin, whose reads wait through a signal for data or the end.
  tarvek::batch::InterruptibleBuf stdin_buf(STDIN_FILENO, false);
  std::istream in(&stdin_buf);
  const tarvek::batch::BatchStreams streams{in, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1};
  return tarvek::batch::batch_main(argc, argv, streams);
}
