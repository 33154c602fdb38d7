#include <gtest/gtest.h>
#include <tcl.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>

#include "app/widgets.h"
#include "figure/draw_progress.h"
#include "plots/figure_view.h"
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

// A message from a drawing thread to the GUI thread, served by its event
// loop: it reads the progress bar there.
tarvek::tk::Interp* probed_interp = nullptr;
std::atomic<std::int64_t> probe_answer{-1};

struct ProbeEvent {
  Tcl_Event header;  // first, as Tcl wants
};

int serve_probe(Tcl_Event*, int) {
  probe_answer = std::stoll(probed_interp->call({w::progress_bar, "cget", "-value"}));
  return 1;
}

// Sends a probe to `gui` and waits for its answer, at most a few seconds:
// the bar's value, or nothing when the GUI thread never came to its events.
std::optional<std::int64_t> ask_gui(Tcl_ThreadId gui) {
  probe_answer = -1;
  auto* event = static_cast<ProbeEvent*>(static_cast<void*>(Tcl_Alloc(sizeof(ProbeEvent))));
  event->header.proc = serve_probe;
  event->header.nextPtr = nullptr;
  Tcl_ThreadQueueEvent(gui, &event->header, TCL_QUEUE_TAIL);
  Tcl_ThreadAlert(gui);
  for (int k = 0; k < 1000 && probe_answer < 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (probe_answer < 0) return std::nullopt;
  return probe_answer.load();
}

// While the figures are drawn the GUI thread keeps coming back to its event
// loop, and the bar moves with the drawing: figure 1's drawing, held half
// done, asks the GUI thread for the bar before and after.
TEST_F(RunControl, WhileTheFiguresAreDrawnTheWindowServesItsEventsAndTheBarMoves) {
  probed_interp = &tk();
  const Tcl_ThreadId gui = Tcl_GetCurrentThread();
  std::optional<std::int64_t> before, after;
  bool other_thread = false;
  app().render_worker = std::make_unique<tarvek::figure::RenderWorker>(
      [&](const tarvek::figure::Figure& f, const tarvek::figure::Layout& l) {
        if (!std::holds_alternative<tarvek::figure::Markers>(f.plot.artists.back())) {  // figure 1
          other_thread = Tcl_GetCurrentThread() != gui;
          tarvek::figure::draw_work_ahead(1000);
          before = ask_gui(gui);
          tarvek::figure::draw_work_done(500);
          // The bar follows the drawing on the GUI thread's next tick, which
          // a probe may overtake: ask again for a while.
          for (int k = 0; before && k < 200; ++k) {
            after = ask_gui(gui);
            if (!after || *after != *before) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        }
        return tarvek::figure::render_figure(f, l);
      });
  accept(15, 35, 100);
  shell::calc_n_plot(app());
  settle();
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(other_thread);
  ASSERT_TRUE(before) << "the GUI thread did not serve its events while figure 1 was drawn";
  ASSERT_TRUE(after);
  EXPECT_GT(*after, *before) << "the bar did not move with the drawing";
  const std::int64_t side = 101;
  EXPECT_LE(*after, *before + side * side);
  EXPECT_EQ(app().last_run_progress, 4 * side * side + 2002) << "the run's whole count is kept";
}

// What the user can see or save of the last run.
struct Shown {
  std::shared_ptr<tarvek::engine::RunResults> tables;
  std::shared_ptr<const tarvek::figure::Figure> fig1, fig2, page1, page2;
  std::string panel, photo1, photo2, readout;
  std::optional<std::int64_t> p_old;
  bool operator==(const Shown&) const = default;
};

// A press whose figure stage fails, in either figure, leaves the previous
// run everywhere: Results panel, saves, figures on the pages, readout and
// snapshot. The failure comes from the render worker's drawing.
TEST_F(RunControl, AFailedDrawingLeavesThePreviousRunEverywhere) {
  char folder[] = "/tmp/tarvek-run-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  app().started_as = std::string(folder) + "/tarvek";
  const std::string out_p = std::string(folder) + "/out_p.csv";
  auto shown = [&] {
    auto& v = app().figure_pages;
    const auto pixel = v[0].layout.transform.to_pixel({0.304, 0.716});
    return Shown{app().results.tables, app().results.fig1, app().results.fig2, v[0].figure, v[1].figure,
                 call({w::Results_pad, "get", "1.0", "end"}), shown_rgba(0), shown_rgba(1),
                 tarvek::plots::readout_at(app(), 0, pixel.x, pixel.y), app().state.p_old};
  };
  auto saved_p = [&] {
    call({"tarvek_save_csv", "out_p"});
    std::ifstream in(out_p);
    std::string header, row;
    std::getline(in, header);
    std::getline(in, row);
    std::istringstream cells(row);
    std::string cell;
    for (int k = 0; k < 3; ++k) std::getline(cells, cell, ',');  // p_Value, UserDefAUC, p
    return cell;
  };

  press_plot();
  ASSERT_TRUE(dialogs.boxes.empty());
  for (int failing : {0, 1}) {
    SCOPED_TRACE(failing);
    const Shown before = shown();
    const std::string p_before = saved_p();
    app().render_worker = std::make_unique<tarvek::figure::RenderWorker>(
        [failing](const tarvek::figure::Figure& f, const tarvek::figure::Layout& l) {
          // Figure 2 is the one with the (F1, H1) point.
          const bool second = std::holds_alternative<tarvek::figure::Markers>(f.plot.artists.back());
          if (second == (failing == 1)) throw std::runtime_error("no pixels");
          return tarvek::figure::render_figure(f, l);
        });
    set_entry(w::Positives_entry, failing == 0 ? "21" : "22");
    press_plot();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Drawing Error");
    dialogs.boxes.clear();
    EXPECT_TRUE(shown() == before) << "something of the failed run was shown or kept";
    EXPECT_EQ(saved_p(), p_before);
    EXPECT_TRUE(shell::run_needed(app().state)) << "the next press tries again";

    app().render_worker.reset();
    press_plot();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(saved_p(), failing == 0 ? "21" : "22");
    EXPECT_FALSE(shown() == before);
  }
  std::filesystem::remove_all(folder);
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
