// App: the one context every handler works on: the Tk interpreter, the
// platform and widget style, the analysis state and results, the injected
// dialogs and browser launcher, and the Tcl commands the window installed.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_results.h"
#include "analysis/analysis_state.h"
#include "analysis/user_roc_file.h"
#include "app/dialogs.h"
#include "app/figure_page.h"
#include "app/launcher.h"
#include "app/platform.h"
#include "figure/render_worker.h"
#include "tk/command.h"
#include "tk/interp.h"

namespace tarvek::app {

struct App {
  App(tk::Interp& interp, Platform platform, bool kit, Dialogs& dlg, Launcher& launch)
      : tk(interp), os(platform), kit_style(kit), dialogs(dlg), launcher(launch) {}

  tk::Interp& tk;
  Platform os;
  bool kit_style;  // the macOS button kit is present
  Dialogs& dialogs;
  Launcher& launcher;

  std::string started_as;  // the program's first command-line word (application folder)
  // The thread budget: threads a run, a data file's reading or an archive's
  // save may keep busy at once, the GUI thread included. Decided once by
  // start-up from the usable CPUs; every helper thread is counted against it.
  int threads = 1;
  analysis::AnalysisState state;
  analysis::AnalysisResults results;
  // The last large data file parsed, so that pressing again with it unchanged
  // does not parse it again.
  analysis::UserRocFileMemo data_file_memo;
  // The two figure pages ("ROC curve", "Plot (F₁, H₁)"), built at the first run.
  std::array<FigurePage, 2> figure_pages;
  // Draws figure 2 while the GUI thread draws figure 1; made at the first run.
  std::unique_ptr<figure::RenderWorker> render_worker;
  // The figures go to the screen as cairo drew them where its visual takes
  // them so; tests turn it off to see the photo images other screens get.
  bool figure_pixels_direct = true;

  // Window-level state.
  std::optional<std::string> copied;  // the context menu's paste text
  std::string clickedWidget;          // widget the context menu was opened on
  bool about_window_open = false;     // an About window was made (may be closed)
  bool graph_interpr_window_open = false;
  // The fault level the shown indicator was built for: a press at the same
  // level keeps it, as building it anew would look the same.
  std::optional<int> fault_indicator_level;
  // The progress bar: its exact value (ttk's own "step" wraps at the
  // maximum), its maximum, and what the screen last showed.
  std::int64_t progress_value = 0;
  std::int64_t progress_maximum = 100;
  std::int64_t progress_shown = 0;  // the value the widget was last given
  std::chrono::steady_clock::time_point progress_refreshed;
  std::int64_t last_run_progress = 0; // the value the last run reached

  // The Save tool of figure page 0 or 1. Set by start-up: the save commands
  // live above the figure pages whose toolbars run them.
  std::function<void(int page)> save_figure;

  // Commands installed for widgets, bindings and watchers; they go with the App.
  std::vector<tk::Command> commands;
  std::vector<tk::WriteTrace> traces;

  // Figure page 0 or 1.
  FigurePage& figure_page(int index) { return figure_pages.at(static_cast<std::size_t>(index)); }
  const FigurePage& figure_page(int index) const { return figure_pages.at(static_cast<std::size_t>(index)); }

  // Registers `name` as a Tcl command calling `callback`; returns the name.
  std::string command(const std::string& name, tk::Callback callback, int min_args = 0,
                      int max_args = -1);

  template <class T>
  std::optional<T> select(std::optional<T> linx, std::optional<T> mswin = std::nullopt,
                          std::optional<T> macos = std::nullopt) const {
    return adapt_os<T>(os, linx, mswin, macos);
  }
  std::optional<std::string> select(const char* linx, const char* mswin = nullptr,
                                     const char* macos = nullptr) const {
    return adapt_os(os, linx, mswin, macos);
  }
};

}  // namespace tarvek::app
