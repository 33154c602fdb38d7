/*
 * Checks when a press of the plot button leads to a new run, and how long the progress bar is,
 * without any window. Each decision test starts from a state whose current values equal their
 * `_old` snapshot, alters some of them and asks `run_needed`. A difference from the snapshot calls
 * for a run, unless `ifault` is 2, which blocks it whatever else changed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "shell/run_control.h"

namespace app = tarvek::app;
namespace shell = tarvek::shell;
using tarvek::engine::share;
using tarvek::engine::UserRocData;

namespace {

// A state as left by a completed run with the defaults.
tarvek::analysis::AnalysisState after_run() {
  tarvek::analysis::AnalysisState s;
  s.p = s.p_old = 15;
  s.q = s.q_old = 35;
  s.N_entry = s.N = s.N_old = 100;
  s.uauc = s.uauc_old = 0.51;
  s.f1 = s.f1_old = 0.65;
  s.h1 = s.h1_old = 0.75;
  s.ROCti = s.ROCti_old = "";
  s.act_view_style = "med";
  s.view_style_old = "med";
  // Two readings of the same file: equal, but not the same object.
  s.raw_data = share(UserRocData::points({0.2, NAN}, {0.6, 0.9}));
  // NAN never equals itself, so a plain `==` on the cells would report a change here; missing
  // cells in the same place have to count as equal.
  s.raw_data_old = share(UserRocData::points({0.2, NAN}, {0.6, 0.9}));
  return s;
}

}  // namespace

TEST(RunDecision, AFirstPressRunsUnlessCritical) {
  auto s = after_run();
  // With the snapshot emptied there is nothing to compare against, as before the first run.
  s.p_old.reset(), s.q_old.reset(), s.N_old.reset(), s.uauc_old.reset(), s.f1_old.reset(), s.h1_old.reset();
  s.ROCti_old.reset(), s.view_style_old.reset(), s.raw_data_old = share(UserRocData::none());
  EXPECT_TRUE(shell::run_needed(s));
  // A fault of 1 does not hold the run back; only the critical 2 below does.
  s.ifault = 1;
  EXPECT_TRUE(shell::run_needed(s));
  s.ifault = 2;
  EXPECT_FALSE(shell::run_needed(s));
}

TEST(RunDecision, EachPairCountsAsAChange) {
  struct Row {
    const char* what;
    std::function<void(tarvek::analysis::AnalysisState&)> change;
    bool runs;
  };
  // Comparison is exact: the auc row differs from 0.51 only in the sixteenth decimal, which a
  // tolerance would swallow.
  const Row rows[] = {
      {"nothing", [](auto&) {}, false},
      {"p", [](auto& s) { s.p = 16; }, true},
      {"q", [](auto& s) { s.q = 34; }, true},
      {"resolution entry", [](auto& s) { s.N_entry = 99; }, true},
      {"auc", [](auto& s) { s.uauc = 0.5100000000000001; }, true},
      {"f1", [](auto& s) { s.f1 = 0.6501; }, true},
      {"h1", [](auto& s) { s.h1 = 0.7499; }, true},
      {"title", [](auto& s) { s.ROCti = "x"; }, true},
      {"view chosen while no run could follow", [](auto& s) { s.act_view_style = "math"; }, true},
      {"one data cell", [](auto& s) { s.raw_data = share(UserRocData::points({0.2, NAN}, {0.6, 0.9000001})); }, true},
      {"data dropped", [](auto& s) { s.raw_data = share(UserRocData::none()); }, true},
      {"data failed", [](auto& s) { s.raw_data = share(UserRocData::failed()); }, true},
      {"same missing cell", [](auto& s) { s.raw_data = share(UserRocData::points({0.2, NAN}, {0.6, 0.9})); }, false},
      {"changed but critical", [](auto& s) { s.p = 16, s.ifault = 2; }, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // A fresh state for each row keeps one row's change from leaking into the next.
    auto s = after_run();
    r.change(s);
    EXPECT_EQ(shell::run_needed(s), r.runs);
  }
}

TEST(RunDecision, ResolutionEntryIsComparedNotTheKeptResolution) {
  // Resolution 0 was refused (N kept at 100); moving back to 100 compares
  // the entry 100 with the snapshot and so does not run on its own.
  auto s = after_run();
  // `N` still equals `N_old` at 100, so only the entry can trigger this run.
  s.N_entry = 0;
  EXPECT_TRUE(shell::run_needed(s));
  s.N_entry = 100;
  EXPECT_FALSE(shell::run_needed(s));
}

TEST(RunDecision, ProgressMaximum) {
  // The maximum is 3(n + 1)² + 2002: resolution 1 gives 3 · 4 + 2002 = 2014.
  EXPECT_EQ(shell::progress_maximum(1), 3 * 4 + 2002);
  EXPECT_EQ(shell::progress_maximum(1000), 3 * 1001 * 1001 + 2002);
}
