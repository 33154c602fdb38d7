/*
 * Runs run_columns with small recording callbacks and checks its contract from outside. The
 * callbacks leave their traces in locals captured by reference, which the test reads after
 * run_columns has returned or thrown: atomics where helpers may write, plain variables where only
 * the calling thread should. Successful runs are checked for complete, ordered reporting and for
 * the visibility of finished columns' writes. Failing runs are checked for the exception that
 * arrives and for what had been reported or worked by then. Worker 0 is the calling thread, and
 * the failure tests use that to steer who throws first.
 */
#include "engine/column_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tarvek::engine::detail {
namespace {

// Waits (boundedly) until `flag` is set.
void wait_for(const std::atomic<bool>& flag) {
  // The deadline turns a flag that is never set into a failed expectation instead of a test that
  // hangs.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!flag.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

TEST(ColumnWorkers, EveryColumnWorkedOnceAndReportedInOrderOnTheCallingThread) {
  for (int count : {1, 2, 7, 100, 1001})
    for (int helpers : {0, 1, 3}) {
      SCOPED_TRACE(std::to_string(count) + " columns, " + std::to_string(helpers) + " helpers");
      // Sized up front because atomics can be neither copied nor moved, so the vector could not
      // grow later.
      std::vector<std::atomic<int>> worked(static_cast<std::size_t>(count));
      std::vector<std::atomic<bool>> returned(static_cast<std::size_t>(count));
      std::atomic<int> bad_worker{0}, side_jobs{0}, before_prepare{0};
      std::atomic<bool> prepared{false};
      std::vector<int> reported;
      bool off_thread = false, reported_before_return = false;
      const auto caller = std::this_thread::get_id();
      ColumnJobs jobs;
      jobs.prepare = [&] {
        if (std::this_thread::get_id() != caller) off_thread = true;
        prepared = true;
      };
      jobs.side_job = [&] { ++side_jobs; };
      jobs.work = [&](int worker, int column, const ColumnStates&) {
        // Valid worker numbers are 0 to helpers inclusive: with 3 helpers, 0 to 3 pass and 4 is
        // counted as bad.
        if (worker < 0 || worker > helpers) ++bad_worker;
        if (!prepared.load()) ++before_prepare;
        ++worked[static_cast<std::size_t>(column)];
        // Must stay the last step of the work: the release store pairs with the acquire load in
        // report, so a report that reads true knows this column's work got to its end.
        returned[static_cast<std::size_t>(column)].store(true, std::memory_order_release);
      };
      jobs.report = [&](int column) {
        if (!returned[static_cast<std::size_t>(column)].load(std::memory_order_acquire)) reported_before_return = true;
        if (std::this_thread::get_id() != caller) off_thread = true;
        reported.push_back(column);
      };
      run_columns(count, helpers, jobs);
      std::vector<int> in_order(static_cast<std::size_t>(count));
      for (int c = 0; c < count; ++c) in_order[static_cast<std::size_t>(c)] = c;
      // One comparison catches missing, repeated and misplaced reports; for 7 columns only 0, 1,
      // ..., 6 passes.
      EXPECT_EQ(reported, in_order);
      EXPECT_FALSE(off_thread);
      EXPECT_FALSE(reported_before_return);
      for (const auto& w : worked) ASSERT_EQ(w.load(), 1);
      EXPECT_EQ(bad_worker.load(), 0);
      EXPECT_EQ(before_prepare.load(), 0);
      EXPECT_EQ(side_jobs.load(), 1);
    }
}

// A worker that sees a column finished also sees everything its work wrote.
TEST(ColumnWorkers, FinishedColumnsShowTheirWrites) {
  constexpr int count = 400;
  // Plain ints on purpose: finished() is all that orders another worker's write before the read
  // below, so an atomic here would weaken the test.
  std::vector<int> written(count, 0);
  std::atomic<int> stale{0}, seen{0};
  // prepare and side_job stay unset, so the run also has to manage without them.
  ColumnJobs jobs;
  jobs.work = [&](int, int column, const ColumnStates& states) {
    // Pairs each column with its mirror image: column 399 looks at 0 and column 200 at 199, while
    // columns below 200 have a later partner and skip the check.
    const int other = count - 1 - column;
    if (other < column && states.finished(other)) {
      ++seen;
      if (written[static_cast<std::size_t>(other)] != other + 1) ++stale;
    }
    // Stores column + 1 so that even column 0 differs from the initial 0.
    written[static_cast<std::size_t>(column)] = column + 1;
  };
  jobs.report = [](int) {};
  run_columns(count, 3, jobs);
  EXPECT_EQ(stale.load(), 0);
  // Without at least one partner seen finished, the stale count of 0 would prove nothing.
  EXPECT_GT(seen.load(), 0);
}

TEST(ColumnWorkers, HelperFailureReachesTheCaller) {
  struct Case {
    const char* proves;
    int helpers;
    bool in_side_job;  // else in a column
  };
  const Case cases[] = {{"a helper's column, one helper", 1, false},
                        {"a helper's column, three helpers", 3, false},
                        {"the side job", 1, true},
                        {"the side job among three helpers", 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proves);
    std::atomic<bool> helper_failed{false};
    std::vector<int> reported;
    ColumnJobs jobs;
    jobs.side_job = [&] {
      if (!c.in_side_job) return;
      helper_failed = true;
      throw std::runtime_error("side job");
    };
    jobs.work = [&](int worker, int column, const ColumnStates&) {
      if (worker != 0 && !c.in_side_job) {
        helper_failed = true;
        throw std::runtime_error("helper column " + std::to_string(column));
      }
      // The calling thread holds on to its first column until a helper
      // has failed, so that the failure surely happens during the run.
      if (worker == 0) wait_for(helper_failed);
    };
    jobs.report = [&](int column) { reported.push_back(column); };
    try {
      run_columns(50, c.helpers, jobs);
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      // rfind from position 0 matches only a prefix, which leaves the column number open:
      // scheduling decides which helper column fails.
      EXPECT_EQ(what.rfind(c.in_side_job ? "side job" : "helper column ", 0), 0u) << what;
    }
    EXPECT_TRUE(helper_failed.load());
    // How many reports came before the failure depends on timing, and none is fine, but they must
    // run 0, 1, 2 without a gap.
    for (std::size_t i = 0; i < reported.size(); ++i) EXPECT_EQ(reported[i], static_cast<int>(i));
  }
}

TEST(ColumnWorkers, CallerFailureStopsTheHelpers) {
  enum class Where { prepare, work, report };
  struct Case {
    const char* proves;
    Where where;
  };
  const Case cases[] = {{"failure in prepare", Where::prepare},
                        {"failure in the caller's work", Where::work},
                        {"failure in a report", Where::report}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proves);
    std::atomic<int> worked{0};
    std::atomic<bool> caller_started{false};
    ColumnJobs jobs;
    jobs.prepare = [&] {
      if (c.where == Where::prepare) throw std::logic_error("prepare");
    };
    jobs.work = [&](int worker, int, const ColumnStates&) {
      if (worker == 0) {
        caller_started = true;
        if (c.where == Where::work) throw std::logic_error("caller");
      } else {
        // The helpers leave the calling thread a column.
        wait_for(caller_started);
      }
      // Counts only work calls that did not throw, so the caller's failing column is not included.
      ++worked;
    };
    jobs.report = [&](int) {
      if (c.where == Where::report) throw std::logic_error("report");
    };
    EXPECT_THROW(run_columns(100000, 2, jobs), std::logic_error);
    // The helpers were stopped and joined: nothing works on after the throw.
    const int after = worked.load();
    // Gives a helper that is still running time to raise the count, which the next comparison
    // would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(worked.load(), after);
    // A throwing prepare must keep all work from starting, on the helpers too.
    if (c.where == Where::prepare) {
      EXPECT_EQ(after, 0);
    }
  }
}

TEST(ColumnWorkers, NoColumnsStillRunsPrepareAndSideJob) {
  for (int helpers : {0, 2}) {
    bool called = false;
    std::atomic<int> side_jobs{0};
    ColumnJobs jobs;
    jobs.side_job = [&] { ++side_jobs; };
    jobs.work = [&](int, int, const ColumnStates&) { called = true; };
    jobs.report = [&](int) { called = true; };
    run_columns(0, helpers, jobs);
    EXPECT_FALSE(called);
    // With 0 helpers only the calling thread is there to run the side job, and it still has to run
    // exactly once.
    EXPECT_EQ(side_jobs.load(), 1);
  }
}

}  // namespace
}  // namespace tarvek::engine::detail
