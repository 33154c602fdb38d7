// Main window pieces: the fonts, the option database, the geometry, the
// notebook, the strip under it, the right-hand panel, the start picture and
// the status strip. Start-up calls them in its fixed order.
#pragma once

#include <string>

#include "app/app.h"

namespace tarvek::shell {

// Pins Tk's scaling to 96 dpi (4/3 pixel per point), whatever the screen
// reports: the window's size is fixed in pixels, so the fonts that fill it,
// sized in points, must be too. Start-up calls it before any widget exists.
void pin_scaling(app::App& app);
void add_option_database(app::App& app);
void make_fonts(app::App& app);
// The figure toolbars' font: the default family, small enough that the
// longest coordinate readout fits beside the tools.
void make_toolbar_font(app::App& app);
void build_notebook(app::App& app);
void build_strip(app::App& app);
void build_right_panel(app::App& app);
void show_start_picture(app::App& app);
void build_status_strip(app::App& app);

// The window's background colour (help labels' active background).
std::string window_background(app::App& app);

}  // namespace tarvek::shell
