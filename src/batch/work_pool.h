// Work pool: a fixed number of threads that take the items of a list in
// order until none is left. Used by the manifest run, one analysis per item.
// Guarantees: work(i) runs once for every i; the calling thread is one of
// the workers; every helper has stopped when run_pool returns or throws.
#pragma once

#include <functional>

namespace tarvek::batch {

// Runs work(0) ... work(count - 1) on `jobs` threads (the caller and
// jobs - 1 helpers, never more threads than items). An exception thrown by
// work stops the taking of further items and reaches the caller once all
// helpers have stopped.
void run_pool(int count, int jobs, const std::function<void(int index)>& work);

}  // namespace tarvek::batch
