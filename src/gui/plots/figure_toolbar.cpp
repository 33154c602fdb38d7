/*
 * Makes the row of tools under each figure and turns their presses into steps through the page's
 * zoom history. load_toolbar_resources has to run first, since the buttons use the images and the
 * tooltip command it provides. build_toolbar then creates one page's widgets and registers Tcl
 * commands that lead back to the go_ functions and set_zoom_mode. Going home, back or forward
 * moves the page's views, redraws the figure and then sets the tools' states from the new
 * position.
 */
#include "plots/figure_toolbar.h"

#include <string>

#include "app/app.h"
#include "app/resources.h"
#include "app/widgets.h"
#include "plots/figure_view.h"
#include "plots/zoom_drag.h"
#include "tk/options.h"

namespace tarvek::plots {
namespace {

struct Tool {
  // Ends both the image name and the widget path, so it must differ between tools: "home" gives
  // the image tarvek_tool_home and the button .home under the toolbar.
  const char* name;
  const char* icon;     // resource file
  const char* tooltip;  // shown as written, double space included
};

const Tool home_tool{"home", "tb_home.png", "Reset original view"};
const Tool back_tool{"back", "tb_back.png", "Back to  previous view"};
const Tool forward_tool{"forward", "tb_forward.png", "Forward to next view"};
const Tool zoom_tool{"zoom", "tb_zoom.png", "Zoom to rectangle"};
const Tool save_tool{"save", "tb_save.png", "Save the figure"};

// The window's active background (dark blue-green, for white text) would
// hide the tools' dark icons under the pointer; hovered tools get Tk's own
// light active grey instead.
constexpr const char* hovered_background = "#ececec";

// Carries no page number, because the buttons of both pages share one image.
std::string image_name(const Tool& t) { return std::string("tarvek_tool_") + t.name; }
std::string button_path(const app::FigurePage& v, const Tool& t) { return v.toolbar + "." + t.name; }
// One variable per page: index 0 gives tarvek_zoom_mode1. The checkbutton, its toggle command and
// set_zoom_mode agree on the mode through this name.
std::string zoom_variable(int index) { return "tarvek_zoom_mode" + std::to_string(index + 1); }

void add_button(app::App& app, const app::FigurePage& v, const Tool& t, const std::string& command) {
  const std::string path = button_path(v, t);
  app.tk.call({"button", path, "-image", image_name(t), "-command", command, "-relief", "flat",
               "-overrelief", "raised", "-activebackground", hovered_background, "-borderwidth", "1",
               "-highlightthickness", "0", "-padx", "0", "-pady", "0"});
  app.tk.call({"pack", path, "-side", "left", "-pady", "2"});
  app.tk.call({"tooltip::tooltip", path, t.tooltip});
}

void add_spacer(app::App& app, const app::FigurePage& v, const char* name) {
  const std::string path = v.toolbar + "." + name;
  app.tk.call({"frame", path, "-width", "2", "-height", "18", "-relief", "groove", "-borderwidth", "1"});
  app.tk.call({"pack", path, "-side", "left", "-padx", "3", "-pady", "2"});
}

void set_state(app::App& app, const std::string& path, bool enabled) {
  app.tk.call({path, "configure", "-state", enabled ? "normal" : "disabled"});
}

}  // namespace

void load_toolbar_resources(app::App& app) {
  for (const Tool* t : {&home_tool, &back_tool, &forward_tool, &zoom_tool, &save_tool}) {
    const auto path = app::resource_path(t->icon);
    std::string error;
    // Tcl's message is caught here so that the error thrown can also name the icon and the path
    // tried.
    if (!app.tk.try_call({"image", "create", "photo", image_name(*t), "-file", path.string()}, &error))
      throw tk::TclError("the toolbar icon \"" + std::string(t->icon) + "\" could not be read from " +
                         path.string() + " (" + error + ")");
  }
  std::string error;
  if (!app.tk.try_call({"package", "require", "tooltip"}, &error))
    throw tk::TclError("the Tcl package \"tooltip\" (Debian package tklib) is missing: " + error);
}

// Tools are packed from the left in the order of the calls, so moving a call moves its tool.
// prepare_pages sets v.built only after this returns, and then calls update_toolbar for the first
// states.
void build_toolbar(app::App& app, int index) {
  app::FigurePage& v = app.figure_page(index);
  const std::string n = std::to_string(index + 1);
  app.tk.call({"frame", v.toolbar});
  app.tk.call({"pack", v.toolbar, "-side", "bottom", "-fill", "x"});

  // The page number in each command name keeps the two pages' commands apart. The lambdas copy
  // index because they run long after this function has returned.
  add_button(app, v, home_tool, app.command("tarvek_home" + n, [&app, index](const tk::Args&) { go_home(app, index); }));
  add_button(app, v, back_tool, app.command("tarvek_back" + n, [&app, index](const tk::Args&) { go_back(app, index); }));
  add_button(app, v, forward_tool,
             app.command("tarvek_forward" + n, [&app, index](const tk::Args&) { go_forward(app, index); }));
  add_spacer(app, v, "spacer1");

  const std::string zoom = button_path(v, zoom_tool);
  // Tk changes the checkbutton's variable before it runs the command, so the value read here is
  // already the new mode.
  const std::string toggle = app.command("tarvek_zoom" + n, [&app, index](const tk::Args&) {
    set_zoom_mode(app, index, app.tk.get_var(zoom_variable(index)) == "1");
  });
  app.tk.set_var(zoom_variable(index), "0");
  // With the indicator off, the relief and the select colour show the mode: flat when off, sunken
  // and grey when on.
  app.tk.call({"checkbutton", zoom, "-image", image_name(zoom_tool), "-indicatoron", "0", "-variable",
               zoom_variable(index), "-command", toggle, "-offrelief", "flat", "-overrelief", "raised",
               "-activebackground", hovered_background, "-borderwidth", "1", "-highlightthickness", "0",
               "-selectcolor", "grey80"});
  app.tk.call({"pack", zoom, "-side", "left", "-pady", "2"});
  app.tk.call({"tooltip::tooltip", zoom, zoom_tool.tooltip});
  add_spacer(app, v, "spacer2");

  add_button(app, v, save_tool,
             app.command("tarvek_save" + n, [&app, index](const tk::Args&) { app.save_figure(index); }));

  // Both readouts use the toolbar's font (on Linux the default family at 9
  // points), in which the longest readout fits beside the tools on the page.
  app.tk.call({"label", v.readout_label, "-text", "", "-anchor", "e", "-borderwidth", "0", "-padx", "0",
               "-font", app::w::toolbar_font});
  app.tk.call({"pack", v.readout_label, "-side", "right", "-padx", "2"});
}

void update_toolbar(app::App& app, int index) {
  const app::FigurePage& v = app.figure_page(index);
  // Before the page is built the buttons do not exist, and configuring them would raise a Tcl
  // error.
  if (!v.built) return;
  // Tested first in each && below, so v.views is not dereferenced before a figure has been shown.
  const bool shown = v.figure && v.views;
  set_state(app, button_path(v, home_tool), shown && !v.views->at_home());
  set_state(app, button_path(v, back_tool), shown && v.views->can_back());
  set_state(app, button_path(v, forward_tool), shown && v.views->can_forward());
  set_state(app, button_path(v, zoom_tool), shown);
  set_state(app, button_path(v, save_tool), shown);
}

namespace {

// The views must have moved before this call, since render_view draws views->current().
void show_view(app::App& app, int index) {
  render_view(app, index);
  update_toolbar(app, index);
}

}  // namespace

void go_home(app::App& app, int index) {
  app::FigurePage& v = app.figure_page(index);
  if (!v.views || v.views->at_home()) return;
  v.views->home();
  show_view(app, index);
}

void go_back(app::App& app, int index) {
  app::FigurePage& v = app.figure_page(index);
  // A false result from back() skips the redraw.
  if (v.views && v.views->back()) show_view(app, index);
}

void go_forward(app::App& app, int index) {
  app::FigurePage& v = app.figure_page(index);
  if (v.views && v.views->forward()) show_view(app, index);
}

// Runs from the checkbutton and also from show_spare, which turns the mode off for a new figure.
void set_zoom_mode(app::App& app, int index, bool on) {
  app::FigurePage& v = app.figure_page(index);
  v.zoom_mode = on;
  if (!on) drop_drag(app, index);
  // Keeps the checkbutton in step when the call did not come from it. Tk does not run a
  // checkbutton's command when its variable is written, so this cannot loop.
  app.tk.set_var(zoom_variable(index), on ? "1" : "0");
  // An empty cursor name returns the canvas to the cursor of its parent window.
  app.tk.call({v.canvas, "configure", "-cursor", on ? "tcross" : ""});
}

}  // namespace tarvek::plots
