#include "batch/memory_reuse.h"

#include <malloc.h>

namespace tarvek::batch {

void keep_freed_memory() {
  constexpr int trim_threshold = 512 << 20;
  constexpr int mmap_threshold = 32 << 20;  // the largest glibc accepts on 64-bit systems
  mallopt(M_TRIM_THRESHOLD, trim_threshold);
  mallopt(M_MMAP_THRESHOLD, mmap_threshold);
}

}  // namespace tarvek::batch
