// GUI benchmarks on the real window (needs a display; scripts/bench starts
// Xvfb): a whole Plot press from validation to both figures on screen and
// the Results panel written, what the press costs at least (the engine and
// two figure rasters), and one pointer move over a figure. A press with a
// data file of a million points should cost at most three presses without
// one, in under 300 MB (peak_rss_MB: run that benchmark on its own); with
// the same points in no order at most three presses with them in order
// (file 2 against 1, and 4 against 3 for files not drawn before); and
// the window never leaves its events waiting half a second (longest_wait_ms).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <tcl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "app/app.h"
#include "app/dialogs.h"
#include "app/launcher.h"
#include "app/widgets.h"
#include "engine/analysis_tables.h"
#include "figure/raster.h"
#include "million_points.h"
#include "plots/figure_view.h"
#include "shell/startup.h"
#include "tk/interp.h"

namespace {

using namespace tarvek;

class NoDialogs : public app::Dialogs {
 public:
  void error_box(const std::string&, const std::string&) override {}
  void info_box(const std::string&, const std::string&) override {}
  std::string open_file(const app::FileDialogRequest&) override { return {}; }
  std::string save_file(const app::FileDialogRequest&) override { return {}; }
};

class NoLauncher : public app::Launcher {
 public:
  bool open(const std::string&, bool) override { return true; }
};

struct Window {
  tk::Interp interp{true};
  NoDialogs dialogs;
  NoLauncher launcher;
  std::unique_ptr<app::App> app =
      shell::build_main_window(interp, app::Platform::linux_os, false, dialogs, launcher);

  explicit Window(int n) {
    interp.set_var(app::w::iv_slider, std::to_string(n));
    interp.process_events();
  }
  // A press that must run: the title differs from the last run's.
  void press(int i) {
    interp.call({app::w::Title_entry, "delete", "0", "end"});
    interp.call({app::w::Title_entry, "insert", "0", i % 2 ? "a" : "b"});
    interp.call({"tarvek_assign"});
    interp.run_idle_tasks();  // the figures drawn on screen
  }
};

void BM_plot_press(benchmark::State& state) {
  Window window(static_cast<int>(state.range(0)));
  int i = 0;
  for (auto _ : state) window.press(++i);
  if (window.app->last_run_progress == 0) state.SkipWithError("the press did not run");
}
BENCHMARK(BM_plot_press)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Events sent to the GUI thread every 5 ms from another thread: the longest
// one waited to be served is the longest stretch in which the window left
// its events (exposures, the progress bar's redraws) waiting.
class EventProbe {
 public:
  EventProbe() : gui_(Tcl_GetCurrentThread()), sender_([this] { send(); }) {}
  ~EventProbe() { stop(); }
  // Sends no more; the probes on their way must be served before the end.
  void stop() {
    stop_ = true;
    if (sender_.joinable()) sender_.join();
  }
  EventProbe(const EventProbe&) = delete;
  EventProbe& operator=(const EventProbe&) = delete;
  // On the GUI thread.
  void reset() { longest_ = 0.0; }
  double longest_ms() const { return longest_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Probe {
    Tcl_Event header;  // first, as Tcl wants
    EventProbe* owner;
    Clock::time_point sent;
  };
  static int serve(Tcl_Event* event, int) {
    auto* probe = reinterpret_cast<Probe*>(event);
    const double waited = std::chrono::duration<double, std::milli>(Clock::now() - probe->sent).count();
    probe->owner->longest_ = std::max(probe->owner->longest_, waited);
    return 1;
  }
  void send() {
    while (!stop_) {
      auto* probe = reinterpret_cast<Probe*>(Tcl_Alloc(sizeof(Probe)));
      probe->header.proc = serve;
      probe->header.nextPtr = nullptr;
      probe->owner = this;
      probe->sent = Clock::now();
      Tcl_ThreadQueueEvent(gui_, &probe->header, TCL_QUEUE_TAIL);
      Tcl_ThreadAlert(gui_);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  Tcl_ThreadId gui_;
  double longest_ = 0.0;
  std::atomic<bool> stop_{false};
  std::thread sender_;
};

// A press with a million-point data file: none (0), its points in the order
// of their x (1), or in no order (2), the same file at every press, as when
// other inputs change; or one of two such files in turn, each press a file
// not drawn just before: in order (3), in no order (4).
void BM_plot_press_million_points(benchmark::State& state) {
  Window window(static_cast<int>(state.range(0)));
  const int mode = static_cast<int>(state.range(1));
  const auto file = [&](int press) -> const std::string& {
    const bool other = mode >= 3 && press % 2 == 1;
    if (mode == 1 || mode == 3) return other ? bench::million_point_file_other() : bench::million_point_file();
    return other ? bench::million_point_file_unordered_other() : bench::million_point_file_unordered();
  };
  const auto choose = [&](int press) {
    if (mode == 0) return;
    window.interp.call({app::w::file_entry, "delete", "0", "end"});
    window.interp.call({app::w::file_entry, "insert", "0", file(press)});
  };
  choose(0);
  window.press(0);
  if (state.range(1) != 0 && !window.app->state.raw_data->has_points()) state.SkipWithError("the file was not read");
  double longest = 0.0;
  {
    EventProbe probe;
    int i = 0;
    for (auto _ : state) {
      state.PauseTiming();
      choose(++i);
      state.ResumeTiming();
      probe.reset();
      window.press(i);
      state.PauseTiming();
      window.interp.process_events();  // the probes still waiting at the end of the press
      longest = std::max(longest, probe.longest_ms());
      state.ResumeTiming();
    }
    probe.stop();
    window.interp.process_events();
  }
  state.counters["longest_wait_ms"] = longest;
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_plot_press_million_points)
    ->ArgNames({"N", "file"})
    ->ArgsProduct({{100, 1000}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The least a press must do: the tables and both figures rastered at the
// canvas's size, without Tk.
void BM_engine_and_rasters(benchmark::State& state) {
  Window window(static_cast<int>(state.range(0)));
  window.press(1);
  const auto& fig1 = *window.app->results.fig1;
  const auto& fig2 = *window.app->results.fig2;
  engine::RunInputs in;
  in.p = 15, in.q = 35, in.n = static_cast<int>(state.range(0)), in.uauc = 0.51, in.f1 = 0.65, in.h1 = 0.75;
  in.max_lattice_helpers = window.app->threads - 1;  // the press's own budget
  for (auto _ : state) {
    engine::RunResults r = engine::calc_results(in, {});
    benchmark::DoNotOptimize(r.valys);
    benchmark::DoNotOptimize(figure::render_rgba(fig1, 695, 600).rgba.data());
    benchmark::DoNotOptimize(figure::render_rgba(fig2, 695, 600).rgba.data());
  }
}
BENCHMARK(BM_engine_and_rasters)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_readout_move(benchmark::State& state) {
  Window window(1000);
  window.press(1);
  const auto& view = window.app->figure_page(0);
  const auto p = view.layout.transform.to_pixel({0.304, 0.716});
  const std::string x = std::to_string(static_cast<int>(p.x));
  int dy = 0;
  for (auto _ : state) {
    window.interp.call({"tarvek_motion_figure1", x, std::to_string(static_cast<int>(p.y) + (++dy % 7))});
  }
}
BENCHMARK(BM_readout_move)->Unit(benchmark::kMicrosecond);

}  // namespace

// Starts in the build tree's resource folder, where the window finds its
// pictures, so the binary runs alike from any folder.
int main(int argc, char** argv) {
  std::error_code error;
  std::filesystem::current_path(TARVEK_BUILD_RESOURCE_DIR, error);
  if (error) {
    std::cerr << "cannot enter " << TARVEK_BUILD_RESOURCE_DIR << ": " << error.message() << "\n";
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
