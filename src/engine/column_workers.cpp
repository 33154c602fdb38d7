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
  ColumnRun(int count, const ColumnJobs& jobs) : count_(count), jobs_(jobs), states_(count) {}

  // Opens the hand-out of columns, also to let waiting helpers see a stop.
  void open() {
    open_.store(true, std::memory_order_release);
    open_.notify_all();
  }

  // Takes the next column; false when none is left or a job failed.
  bool take(int& column) {
    if (failed_.load(std::memory_order_acquire)) return false;
    column = next_.fetch_add(1, std::memory_order_relaxed);
    return column < count_;
  }

  void work(int worker, int column) {
    jobs_.work(worker, column, states_);
    finish(column, done);
  }

  // A helper: the side job if it is the first, then columns until none is
  // left, a job failed or it is asked to stop. A failure marks the column
  // so that the caller stops waiting for it.
  void help(std::stop_token stop, int worker) {
    int column = -1;
    try {
      if (worker == 1 && jobs_.side_job) jobs_.side_job();
      open_.wait(false, std::memory_order_acquire);
      while (!stop.stop_requested() && take(column)) work(worker, column);
    } catch (...) {
      fail(std::current_exception());
      if (column >= 0) finish(column, failed);
    }
  }

  void fail(std::exception_ptr e) {
    {
      const std::lock_guard lock(error_mutex_);
      if (!error_) error_ = std::move(e);
    }
    failed_.store(true, std::memory_order_release);
  }

  bool has_failed() const { return failed_.load(std::memory_order_acquire); }

  // Whether `column` is finished, waiting for it when `wait`; a failed
  // column ends the run with its failure. Only a column that has been
  // taken may be waited for: every taken column ends.
  bool finished(int column, bool wait) {
    std::atomic<int>& s = states_.state_[column];
    if (wait) s.wait(pending, std::memory_order_acquire);
    const int now = s.load(std::memory_order_acquire);
    if (now == failed) rethrow();
    return now == done;
  }

  [[noreturn]] void rethrow() {
    const std::lock_guard lock(error_mutex_);
    std::rethrow_exception(error_);
  }

 private:
  void finish(int column, int how) {
    states_.state_[column].store(how, std::memory_order_release);
    states_.state_[column].notify_one();
  }

  const int count_;
  const ColumnJobs& jobs_;
  ColumnStates states_;
  std::atomic<int> next_{0};
  std::atomic<bool> open_{false};
  std::atomic<bool> failed_{false};
  std::mutex error_mutex_;
  std::exception_ptr error_;
};

void run_columns(int count, int helpers, const ColumnJobs& jobs) {
  ColumnRun run(count, jobs);
  // Declared after the run: on every way out, including an exception from
  // the calling thread's own jobs, the helpers are asked to stop, let past
  // the opening and joined before the run goes away.
  struct Helpers {
    ColumnRun& run;
    std::vector<std::jthread> threads;
    ~Helpers() {
      for (auto& t : threads) t.request_stop();
      run.open();
    }
  } h{run, {}};
  h.threads.reserve(static_cast<std::size_t>(helpers));
  for (int w = 1; w <= helpers; ++w) h.threads.emplace_back([&run, w](std::stop_token stop) { run.help(stop, w); });

  if (jobs.prepare) jobs.prepare();
  run.open();
  if (helpers == 0 && jobs.side_job) jobs.side_job();

  int reported = 0;
  auto report_finished = [&](bool wait) {
    while (reported < count && run.finished(reported, wait)) jobs.report(reported++);
  };
  int column = -1;
  while (run.take(column)) {
    run.work(0, column);
    report_finished(false);
  }
  // Every column has been taken unless a job failed; taken ones all end.
  if (!run.has_failed()) report_finished(true);
  for (auto& t : h.threads) t.join();
  if (run.has_failed()) run.rethrow();
}

}  // namespace tarvek::engine::detail
