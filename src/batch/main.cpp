// tarvek-batch: TARVEK's analysis, tables, figures and archive from the
// command line, for scripts and many data sets; no window, no Tk.
#include <unistd.h>

#include <iostream>

#include "batch/batch_main.h"
#include "batch/interrupt.h"
#include "batch/memory_reuse.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  tarvek::batch::keep_freed_memory();
  tarvek::batch::install_interrupt_handlers();
  const tarvek::batch::BatchStreams streams{std::cin, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1};
  return tarvek::batch::batch_main(argc, argv, streams);
}
