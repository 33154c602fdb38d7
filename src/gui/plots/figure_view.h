// Figure view: one ROC figure on its tab page (an app::FigurePage): the canvas
// showing the figure rendered at the canvas's size, the readout under the
// pointer, and the figure as shown for the save commands.
// Guarantees: the page's widgets are made once and reused by every run; a new
// figure is drawn into a spare image first and shown only once it is complete.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "figure/figure.h"

namespace tarvek::app {
struct App;
}

namespace tarvek::plots {

// Makes the canvas and toolbar of both pages the first time (taking the start
// picture down); later runs reuse the same widgets. What is shown stays.
void prepare_pages(app::App& app);

// Draws `fig1` and `fig2` into the pages' spare images at the canvases'
// sizes, in their home views, both on the render worker's threads; until
// they are done, `waiting` is called here every few hundredths of a second
// with the part of the drawing done (0 to 1). Nothing shown changes; a
// figure that cannot be drawn throws.
void draw_spare(app::App& app, std::shared_ptr<const figure::Figure> fig1,
                std::shared_ptr<const figure::Figure> fig2, const std::function<void(double)>& waiting);

// Shows the figure draw_spare drew for page `index`, in its home view, with
// Zoom off and no readout until one is attached.
void show_spare(app::App& app, int index);

// Renders page `index` again at the canvas's current size and view.
void render_view(app::App& app, int index);

// The canvas's size in pixels, after any pending geometry work.
std::pair<int, int> canvas_size(app::App& app, int index);

// Figure `index` as the page shows it: the canvas's size at the figure's
// dpi and the current zoom view, for saving. Only after a run has drawn it.
figure::Figure figure_as_shown(const app::App& app, int index);

// The readout text for a pointer at canvas pixel (x, y); empty outside the
// plot area or before a run; in the terms of the figure's axes.
std::string readout_at(app::App& app, int index, double x, double y);

}  // namespace tarvek::plots
