// FigureView: one ROC figure on its tab page: the canvas showing the figure
// rendered at the canvas's size, its navigation toolbar with the readout, the
// zoom history and the readout lattice of the run that drew it.
// Guarantees: the page's widgets are made once and reused by every run, so no
// window under the pointer is ever destroyed while input waits for it.
#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>

#include "analysis/readout.h"
#include "analysis/view_stack.h"
#include "figure/figure.h"
#include "figure/layout.h"
#include "figure/render_worker.h"

namespace tarvek::app {
struct App;
}

namespace tarvek::plots {

struct FigureView {
  int index = 0;  // 0: figure 1 ("ROC curve"), 1: figure 2 ("Plot (F₁, H₁)")
  std::string page, canvas, toolbar, readout_label, photo;
  bool built = false;  // canvas and toolbar exist

  std::shared_ptr<const figure::Figure> figure;
  figure::Layout layout;  // of the image on the canvas: the pointer's transform
  std::optional<analysis::ViewStack> views;
  std::optional<analysis::ReadoutLattice> readout;
  // The figure being drawn on the render worker, with the layout it uses.
  std::optional<std::future<figure::RenderedFigure>> pending;
  figure::Layout pending_layout;

  bool zoom_mode = false;
  std::optional<figure::Point> drag_start;  // canvas pixels of a zoom drag
  bool render_pending = false;              // an idle re-render is scheduled
  bool rendering = false;                   // inside render_view
  int render_count = 0;                     // renders so far (bursts must merge)
};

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
