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

struct Record {
  std::vector<int> reported;
  std::vector<std::thread::id> report_threads;
};

TEST(ColumnWorkers, EveryColumnWorkedOnceAndReportedInOrderOnTheCallingThread) {
  for (int count : {1, 2, 7, 100, 1001})
    for (int helpers : {0, 1, 3}) {
      SCOPED_TRACE(std::to_string(count) + " columns, " + std::to_string(helpers) + " helpers");
      std::vector<std::atomic<int>> worked(static_cast<std::size_t>(count));
      std::vector<std::atomic<bool>> returned(static_cast<std::size_t>(count));
      std::atomic<int> bad_worker{0};
      Record r;
      bool reported_before_return = false;
      run_columns(
          count, helpers,
          [&](int worker, int column, const ColumnStates&) {
            if (worker < 0 || worker > helpers) ++bad_worker;
            ++worked[static_cast<std::size_t>(column)];
            returned[static_cast<std::size_t>(column)].store(true, std::memory_order_release);
          },
          [&](int column) {
            if (!returned[static_cast<std::size_t>(column)].load(std::memory_order_acquire))
              reported_before_return = true;
            r.reported.push_back(column);
            r.report_threads.push_back(std::this_thread::get_id());
          });
      std::vector<int> in_order(static_cast<std::size_t>(count));
      for (int c = 0; c < count; ++c) in_order[static_cast<std::size_t>(c)] = c;
      EXPECT_EQ(r.reported, in_order);
      for (const auto& id : r.report_threads) ASSERT_EQ(id, std::this_thread::get_id());
      for (const auto& w : worked) ASSERT_EQ(w.load(), 1);
      EXPECT_EQ(bad_worker.load(), 0);
      EXPECT_FALSE(reported_before_return);
    }
}

// A worker that sees a column finished also sees everything its work wrote.
TEST(ColumnWorkers, FinishedColumnsShowTheirWrites) {
  constexpr int count = 400;
  std::vector<int> written(count, 0);
  std::atomic<int> stale{0}, seen{0};
  run_columns(
      count, 3,
      [&](int, int column, const ColumnStates& states) {
        const int other = count - 1 - column;
        if (other < column && states.finished(other)) {
          ++seen;
          if (written[static_cast<std::size_t>(other)] != other + 1) ++stale;
        }
        written[static_cast<std::size_t>(column)] = column + 1;
      },
      [](int) {});
  EXPECT_EQ(stale.load(), 0);
  EXPECT_GT(seen.load(), 0);
}

// Waits (boundedly) until `flag` is set.
void wait_for(const std::atomic<bool>& flag) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!flag.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

TEST(ColumnWorkers, HelperFailureReachesTheCaller) {
  for (int helpers : {1, 3}) {
    SCOPED_TRACE(helpers);
    std::atomic<bool> helper_failed{false};
    std::vector<int> reported;
    try {
      run_columns(
          50, helpers,
          [&](int worker, int column, const ColumnStates&) {
            if (worker != 0) {
              helper_failed = true;
              throw std::runtime_error("helper column " + std::to_string(column));
            }
            // The calling thread holds on to its first column until a
            // helper has failed, so that a helper surely takes one.
            wait_for(helper_failed);
          },
          [&](int column) { reported.push_back(column); });
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("helper column ", 0), 0u) << e.what();
    }
    EXPECT_TRUE(helper_failed.load());
    for (std::size_t i = 0; i < reported.size(); ++i) EXPECT_EQ(reported[i], static_cast<int>(i));
  }
}

TEST(ColumnWorkers, CallerFailureStopsTheHelpers) {
  struct Case {
    const char* proves;
    bool in_work;  // else in report
  };
  for (const Case c : {Case{"failure in the caller's work", true}, Case{"failure in a report", false}}) {
    SCOPED_TRACE(c.proves);
    std::atomic<int> worked{0};
    std::atomic<bool> caller_started{false};
    EXPECT_THROW(run_columns(
                     100000, 2,
                     [&](int worker, int, const ColumnStates&) {
                       if (worker == 0) {
                         caller_started = true;
                         if (c.in_work) throw std::logic_error("caller");
                       } else {
                         // The helpers leave the calling thread a column.
                         wait_for(caller_started);
                       }
                       ++worked;
                     },
                     [&](int) {
                       if (!c.in_work) throw std::logic_error("report");
                     }),
                 std::logic_error);
    // The helpers were stopped and joined: nothing works on after the throw.
    const int after = worked.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(worked.load(), after);
  }
}

TEST(ColumnWorkers, NoColumnsIsNoWork) {
  bool called = false;
  run_columns(0, 2, [&](int, int, const ColumnStates&) { called = true; }, [&](int) { called = true; });
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tarvek::engine::detail
