// Column workers: the columns of a lattice shared between the calling thread
// and helper threads, every finished column reported on the calling thread.
// Used by the p-value lattice. Guarantees: report(c) once per column, in
// column order, on the calling thread only, after work(c) has returned;
// an exception from any job reaches the caller once every helper has
// stopped.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace tarvek::engine::detail {

// Which columns have been finished; shared by the workers of one run.
class ColumnStates {
 public:
  explicit ColumnStates(int count);

  // True once work on `column` has returned. Everything that work wrote is
  // then visible to the thread that asks.
  bool finished(int column) const;

 private:
  friend class ColumnRun;
  std::unique_ptr<std::atomic<int>[]> state_;
};

struct ColumnJobs {
  // On the calling thread before any column is handed out (may be empty).
  std::function<void()> prepare;
  // Once, alongside prepare: on the first helper before it takes columns,
  // or on the calling thread after prepare when there is no helper (may be
  // empty).
  std::function<void()> side_job;
  // work(worker, column, states): worker 0 is the calling thread, 1 ...
  // helpers the helper threads, so each can keep scratch space of its own.
  std::function<void(int worker, int column, const ColumnStates& states)> work;
  std::function<void(int column)> report;
};

// Runs the jobs for the columns 0 ... count - 1, handed out in increasing
// order to the calling thread and `helpers` helper threads (none: all on
// the calling thread). The calling thread reports between its own columns
// every column that is finished together with all before it, and at the
// end waits for the rest and for the side job.
void run_columns(int count, int helpers, const ColumnJobs& jobs);

}  // namespace tarvek::engine::detail
