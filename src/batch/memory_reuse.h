// Memory reuse: the allocator settings of tarvek-batch. A manifest allocates
// and frees tables of the same sizes over and over on several threads.
// Used by main.cpp (and the batch benchmarks). Guarantees: freed memory stays
// in the process for the next analysis instead of being handed back to the
// system and faulted in again, page by page.
#pragma once

namespace tarvek::batch {

// Keeps freed memory up to the size of the largest run's tables: no trimming
// of the heaps below 512 MiB, and tables up to 32 MiB (a column at N = 1000
// is 8 MiB) from the heaps rather than from mappings of their own. Without
// this, the second thread's heap is trimmed after every analysis and two
// jobs spend their time in page faults instead of computing.
void keep_freed_memory();

}  // namespace tarvek::batch
