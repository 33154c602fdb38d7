// Figure view: one ROC figure on its tab page (an app::FigurePage): the canvas
// showing the figure rendered at the canvas's size, the readout under the
// pointer, and the figure as shown for the save commands.
// Guarantees: the page's widgets are made once and reused by every run.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "figure/figure.h"

namespace tarvek::app {
struct App;
}

namespace tarvek::plots {

// Makes the canvas and toolbar of both pages the first time (taking the start
// picture down) and blanks both figures; later runs reuse the same widgets.
void prepare_pages(app::App& app);

// Empties both pages after a figure stage that failed: nothing is shown that
// the readout and the save commands do not know.
void blank_pages(app::App& app);

// Starts drawing `figure` for page `index` on the render worker, at the
// canvas's size in its home view; show_figure then only puts it on screen.
void prepare_figure(app::App& app, int index, std::shared_ptr<const figure::Figure> figure);

// Shows `figure` on page `index` at the canvas's size, in its home view.
void show_figure(app::App& app, int index, std::shared_ptr<const figure::Figure> figure);

// Renders page `index` again at the canvas's current size and view.
void render_view(app::App& app, int index);

// The canvas's size in pixels, after any pending geometry work.
std::pair<int, int> canvas_size(app::App& app, int index);

// Figure `index` as the page shows it: the canvas's size at the figure's
// dpi and the current zoom view, for saving. Only after a run has drawn it.
figure::Figure figure_as_shown(const app::App& app, int index);

// The readout text for a pointer at canvas pixel (x, y); empty outside the
// plot area or before a run.
std::string readout_at(app::App& app, int index, double x, double y);

}  // namespace tarvek::plots
