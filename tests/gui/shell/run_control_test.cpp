#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/widgets.h"
#include "shell/run_control.h"
#include "support/gui_fixture.h"

namespace app = tarvek::app;
namespace shell = tarvek::shell;
namespace w = tarvek::app::w;
using tarvek::testing::GuiFixture;

namespace {

class RunControl : public GuiFixture {
 protected:
  void accept(std::int64_t p, std::int64_t q, int n) {
    auto& s = app().state;
    s.p = p, s.q = q, s.N_entry = s.N = n, s.uauc = 0.51, s.f1 = 0.65, s.h1 = 0.75, s.ROCti = "";
    s.ifault = 0;
  }
};

TEST_F(RunControl, ARunFillsResultsTakesTheSnapshotAndEmptiesTheBar) {
  for (int n : {1, 1000}) {
    SCOPED_TRACE(n);
    accept(15, 35, n);
    shell::calc_n_plot(app());
    ASSERT_TRUE(app().results.tables != nullptr);
    const std::int64_t side = n + 1;
    EXPECT_EQ(call({w::progress_bar, "cget", "-maximum"}), std::to_string(3 * side * side + 2002));
    EXPECT_EQ(app().last_run_progress, 4 * side * side + 2002);
    EXPECT_EQ(call({w::progress_bar, "cget", "-value"}), "0");
    EXPECT_EQ(app().state.situation, 1);
    EXPECT_EQ(app().state.N_old, n);
    EXPECT_EQ(call({w::graph_screen, "index", "current"}), "0");
    EXPECT_FALSE(shell::run_needed(app().state));
  }
  EXPECT_EQ(call({w::graph_screen, "tab", "1", "-text"}), "Plot (F₁, H₁)");
}

TEST_F(RunControl, AFailingRunKeepsThePreviousResults) {
  accept(15, 35, 10);
  shell::calc_n_plot(app());
  const double valys = app().results.tables->valys;
  // One count of 1 against tens of millions: the 1 % ellipse cannot be solved.
  accept(1, 1'000'000'000, 10);
  shell::calc_n_plot(app());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].title, "Calculation Error");
  EXPECT_EQ(app().results.tables->valys, valys);
  EXPECT_EQ(app().state.q_old, 35);
  EXPECT_EQ(call({w::progress_bar, "cget", "-value"}), "0");
  EXPECT_TRUE(shell::run_needed(app().state));
}

TEST_F(RunControl, ViewChangeBeforeAnyRunOnlyStoresTheStyle) {
  accept(15, 35, 10);
  shell::toggle_view(app(), "med");
  EXPECT_EQ(app().state.act_view_style, "med");
  EXPECT_FALSE(app().results.tables != nullptr);
}

TEST_F(RunControl, ViewChangeAfterARunRunsAgainButNeverWithRejectedCounts) {
  accept(15, 35, 10);
  shell::calc_n_plot(app());
  app().results.tables->valys = -1;  // marks the tables of the first run
  shell::toggle_view(app(), "earth");
  EXPECT_NE(app().results.tables->valys, -1);
  app().results.tables->valys = -1;
  // Values a critical press can leave behind.
  const std::function<void(tarvek::analysis::AnalysisState&)> rejected[] = {
      [](auto& s) { s.p = 0; }, [](auto& s) { s.q = -3; }, [](auto& s) { s.uauc = 0.0; },
      [](auto& s) { s.uauc = 1.5; }, [](auto& s) { s.uauc = INFINITY; }};
  for (const auto& reject : rejected) {
    accept(15, 35, 10);
    reject(app().state);
    shell::toggle_view(app(), "math");
    EXPECT_EQ(app().state.act_view_style, "math");
    EXPECT_EQ(app().results.tables->valys, -1);
  }
  EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace
