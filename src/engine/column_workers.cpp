#include "engine/column_workers.h"

#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace tarvek::engine::detail {

namespace {

constexpr int pending = 0, done = 1, failed = 2;

}  // namespace

ColumnStates::ColumnStates(int count) : state_(std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(count))) {}

bool ColumnStates::finished(int column) const { return state_[column].load(std::memory_order_acquire) == done; }

// One run's hand-out counter, column states and first failure.
class ColumnRun {
 public:
  ColumnRun(int count, const ColumnWork& work) : count_(count), work_(work), states_(count) {}

  // Takes the next column; false when none is left or a worker failed.
  bool take(int& column) {
    if (stop_.load(std::memory_order_relaxed)) return false;
    column = next_.fetch_add(1, std::memory_order_relaxed);
    return column < count_;
  }

  void work(int worker, int column) {
    work_(worker, column, states_);
    finish(column, done);
  }

  // A helper's loop: it stops taking columns when asked to or when a worker
  // failed; a failure marks its column so that the caller stops waiting.
  void help(std::stop_token stop, int worker) {
    int column = -1;
    try {
      while (!stop.stop_requested() && take(column)) work(worker, column);
    } catch (...) {
      {
        const std::lock_guard lock(error_mutex_);
        if (!error_) error_ = std::current_exception();
      }
      stop_.store(true, std::memory_order_relaxed);
      finish(column, failed);
    }
  }

  // Whether `column` is finished, waiting for it when `wait`; rethrows a
  // helper's failure.
  bool finished(int column, bool wait) {
    std::atomic<int>& s = states_.state_[column];
    if (wait) s.wait(pending, std::memory_order_acquire);
    const int now = s.load(std::memory_order_acquire);
    if (now == failed) {
      const std::lock_guard lock(error_mutex_);
      std::rethrow_exception(error_);
    }
    return now == done;
  }

 private:
  void finish(int column, int how) {
    states_.state_[column].store(how, std::memory_order_release);
    states_.state_[column].notify_one();
  }

  const int count_;
  const ColumnWork& work_;
  ColumnStates states_;
  std::atomic<int> next_{0};
  std::atomic<bool> stop_{false};
  std::mutex error_mutex_;
  std::exception_ptr error_;
};

void run_columns(int count, int helpers, const ColumnWork& work, const ColumnReport& report) {
  ColumnRun run(count, work);
  // Declared after the run: on every way out, including an exception from
  // the calling thread's own work or report, the helpers are asked to stop
  // and joined before the run goes away.
  std::vector<std::jthread> threads;
  threads.reserve(static_cast<std::size_t>(helpers));
  for (int h = 1; h <= helpers; ++h) threads.emplace_back([&run, h](std::stop_token stop) { run.help(stop, h); });

  int reported = 0;
  auto report_finished = [&](bool wait) {
    while (reported < count && run.finished(reported, wait)) report(reported++);
  };
  int column = -1;
  while (run.take(column)) {
    run.work(0, column);
    report_finished(false);
  }
  report_finished(true);
}

}  // namespace tarvek::engine::detail
