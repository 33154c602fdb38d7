/*
 * Workers draw indexes from one shared counter, so a slow item holds up only its own thread; the
 * first exception is kept until all have joined.
 */
#include "batch/work_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvek::batch {

void run_pool(int count, int jobs, const std::function<void(int index)>& work) {
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex failure_mutex;

  auto worker = [&] {
    while (!stop.load(std::memory_order_relaxed)) {
      const int i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      try {
        work(i);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failure_mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
      }
    }
  };

  // The caller is a worker too: 8 jobs for 3 items start 2 helpers, and a count of 0 starts none.
  const int helpers = std::max(0, std::min(jobs, count) - 1);
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(helpers));
  // An exception escaping here would destroy joinable threads, which calls std::terminate.
  try {
    for (int h = 0; h < helpers; ++h) threads.emplace_back(worker);
  } catch (...) {
    // No thread to be had: the threads that did start and the caller share the work.
  }
  worker();
  for (std::thread& t : threads) t.join();
  // Needs no lock, since the joins have ended every other writer.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tarvek::batch
