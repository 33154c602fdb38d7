#include "shell/startup.h"

#include <tk.h>

#include <iostream>

#include "app/browser_launcher.h"
#include "app/resources.h"
#include "app/tk_dialogs.h"
#include "app/widgets.h"
#include "commands/context_menu.h"
#include "commands/export.h"
#include "commands/menus.h"
#include "engine/usable_cpus.h"
#include "plots/figure_toolbar.h"
#include "shell/input_panel.h"
#include "shell/main_window.h"
#include "shell/results_panel.h"
#include "shell/run_control.h"
#include "shell/screen_fit.h"

namespace tarvek::shell {

namespace w = app::w;
namespace {

void load_image(app::App& app, const char* image, const char* file) {
  const auto path = app::resource_path(file);
  std::string error;
  if (!app.tk.try_call({"image", "create", "photo", image, "-file", path.string()}, &error))
    throw StartupError("TARVEK cannot start: the picture \"" + std::string(file) + "\" could not be read from " +
                       path.string() + " (" + error + "). Reinstall the application or run it from its folder.");
}

void read_clipboard(app::App& app) {
  std::string text;
  if (app.tk.try_call({"clipboard", "get"}, &text) && !text.empty())
    app.copied = text;
  else
    app.copied.reset();
}

}  // namespace

std::unique_ptr<app::App> build_main_window(tk::Interp& interp, app::Platform os, bool kit_style, app::Dialogs& dialogs,
                                       app::Launcher& launcher) {
  // The widget style was fixed by the caller's kit probe.
  auto app_ptr = std::make_unique<app::App>(interp, os, kit_style, dialogs, launcher);
  app::App& app = *app_ptr;
  // The one place the window asks how many CPUs it may use.
  app.threads = engine::usable_cpus();
  // Fonts in points keep their pixel size on every screen, as the window does.
  pin_scaling(app);
  // Title and icon; the icon is the default of every toplevel.
  app.tk.call({"wm", "title", ".", "TARVEK 2.0 application"});
  load_image(app, w::myImg, "LOGO_TARVEK_75x75.png");
  app.tk.call({"wm", "iconphoto", ".", "-default", w::myImg});
  // Option database and named fonts, before any widget uses them.
  add_option_database(app);
  make_fonts(app);
  make_toolbar_font(app);
  // The clipboard is read once, for the context menu's Paste; then the menus.
  read_clipboard(app);
  commands::build_context_menu(app);
  commands::build_menubar(app, [&app](const std::string& view_style) { toggle_view(app, view_style); });
  // The notebook for the figures, the strip under it and the right-hand panel.
  build_notebook(app);
  build_strip(app);
  build_right_panel(app);
  // The input panel: help labels, entries, the file row and the watchers.
  build_buttons_and_help_labels(app);
  build_inputs(app);
  build_file_row(app);
  install_watchers(app);
  // The start picture in the first page.
  load_image(app, w::img_graph_interpr, "graph_interpretation.png");
  show_start_picture(app);
  // The figure toolbar's icons and tooltips: a missing one stops start-up too.
  plots::load_toolbar_resources(app);
  // The toolbars' Save tool runs the figure's "Save as...".
  app.save_figure = [&app](int page) {
    commands::save_as_plot(app, page == 0 ? commands::FigureId::roc_curve : commands::FigureId::plot_f1h1);
  };
  // The Plot press, the Save button, the Results panel, the fault indicator's
  // frame and the status strip.
  bind_plot_press(app);
  build_save_button(app);
  init_results_panel(app);
  app.tk.call({"frame", w::Error_Info_Button_border});
  build_status_strip(app);
  // The window's size and place: fixed on a screen with room for it, scrolled
  // on a smaller one.
  fit_to_screen(app);
  return app_ptr;
}

std::unique_ptr<tk::Interp> make_interpreter() {
  return std::make_unique<tk::Interp>(true, application_name);
}

int run_application(int argc, char** argv) {
  tk::init_tcl(argc > 0 ? argv[0] : nullptr);
  std::unique_ptr<tk::Interp> interp_ptr;
  try {
    interp_ptr = make_interpreter();
  } catch (const std::exception& e) {
    // Most often there is no display: one line that says how to get one.
    const std::string what = e.what();
    std::cerr << "tarvek: " << what;
    if (what.find("display") != std::string::npos)
      std::cerr << "; start it in a desktop session, over ssh -X, or on a virtual screen with xvfb-run tarvek";
    std::cerr << "\n";
    return 1;
  }
  try {
    tk::Interp& interp = *interp_ptr;
    app::Platform os = app::running_platform();
    // Other Unix-like systems get the Linux values.
    if (os == app::Platform::other_os) os = app::Platform::linux_os;
    app::TkDialogs dialogs(interp);
    app::BrowserLauncher launcher(os);
    // The macOS button kit is not available to this build: standard style.
    auto app = build_main_window(interp, os, false, dialogs, launcher);
    if (argc > 0) app->started_as = argv[0];
    Tk_MainLoop();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}

}  // namespace tarvek::shell
