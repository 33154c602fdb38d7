/*
 * Spreads numbered tasks over the calling thread and its helpers, which all run one loop that
 * draws from a shared counter until it runs out or a task throws.
 */
#include "export/task_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvek::exporting {

void run_tasks(int count, int helpers, const std::function<void(int index)>& task) {
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex failure_mutex;

  auto worker = [&] {
    while (!stop.load(std::memory_order_relaxed)) {
      // The atomic increment alone makes each index unique, so relaxed order is enough; the joins
      // make the tasks' results visible to the caller.
      const int i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      try {
        task(i);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failure_mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
      }
    }
  };

  // The caller takes a share too: 3 tasks with 8 helpers allowed start 2 threads.
  const int started = std::clamp(count - 1, 0, std::max(helpers, 0));
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(started));
  try {
    for (int h = 0; h < started; ++h) threads.emplace_back(worker);
  } catch (...) {
    // No thread to be had: the caller and the threads that did start share the tasks.
  }
  worker();
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

// hardware_concurrency() may return 0 when unknown, which gives no helpers.
int default_helpers() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())) - 1; }

}  // namespace tarvek::exporting
