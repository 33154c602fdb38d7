// FigureView: one ROC figure on its tab page: the canvas showing the figure
// rendered at the canvas's size, its navigation toolbar with the readout, the
// zoom history and the readout lattice of the run that drew it.
// Guarantees: the page's widgets are made once and reused by every run, so no
// window under the pointer is ever destroyed while input waits for it; a new
// figure is drawn into a spare image first and shown only once it is complete.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "figure/figure.h"
#include "figure/layout.h"
#include "plots/readout.h"
#include "plots/render_worker.h"
#include "plots/view_stack.h"

namespace tarvek::app {
struct App;
}

namespace tarvek::plots {

struct FigureView {
  int index = 0;  // 0: figure 1 ("ROC curve"), 1: figure 2 ("Plot (F₁, H₁)")
  std::string page, canvas, toolbar, readout_label;
  std::string photo;        // the image on the canvas
  std::string spare_photo;  // where the next run's figure is drawn meanwhile
  bool built = false;       // canvas and toolbar exist

  std::shared_ptr<const figure::Figure> figure;
  figure::Layout layout;  // of the image on the canvas: the pointer's transform
  std::optional<ViewStack> views;
  std::optional<ReadoutLattice> readout;
  // The next run's figure, complete in the spare image, with its layout.
  std::shared_ptr<const figure::Figure> drawn;
  figure::Layout drawn_layout;

  bool zoom_mode = false;
  std::optional<figure::Point> drag_start;  // canvas pixels of a zoom drag
  bool render_pending = false;              // an idle re-render is scheduled
  bool rendering = false;                   // inside render_view
  int render_count = 0;                     // renders so far (bursts must merge)
};

// Makes the canvas and toolbar of both pages the first time (taking the start
// picture down); later runs reuse the same widgets. What is shown stays.
void prepare_pages(app::App& app);

// Draws `fig1` and `fig2` into the pages' spare images at the canvases'
// sizes, in their home views: figure 2 on the render worker while figure 1
// is drawn here. Nothing shown changes; a figure that cannot be drawn throws.
void draw_spare(app::App& app, std::shared_ptr<const figure::Figure> fig1,
                std::shared_ptr<const figure::Figure> fig2);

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
// plot area or before a run.
std::string readout_at(app::App& app, int index, double x, double y);

}  // namespace tarvek::plots
