// Figure toolbar: Home, Back, Forward, Zoom and Save below each figure, with
// the coordinate readout at its right end and a tooltip on every tool.
// Guarantees: a tool is disabled while it can do nothing (Back at the start
// of the zoom history, Home in the home view, everything before a figure).
#pragma once

namespace tarvek::app {
struct App;
}

namespace tarvek::plots {

// Loads the tool icons and the tooltip package; start-up calls it once and
// fails when they are missing.
void load_toolbar_resources(app::App& app);
// Builds the toolbar of page `index` (its canvas exists already).
void build_toolbar(app::App& app, int index);
// Sets each tool's state from the figure and its zoom history.
void update_toolbar(app::App& app, int index);

// The tools' actions, as the buttons run them.
void go_home(app::App& app, int index);
void go_back(app::App& app, int index);
void go_forward(app::App& app, int index);
void set_zoom_mode(app::App& app, int index, bool on);

}  // namespace tarvek::plots
