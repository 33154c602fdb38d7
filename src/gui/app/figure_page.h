// FigurePage: one ROC figure on its tab page, as the window keeps it: the
// widget names, the figure rendered at the canvas's size, the zoom history and
// the readout lattice of the run that drew it. Plain data in the App context;
// plots draws and binds it. Guarantees: the page's widgets are made once and
// reused by every run, so no window under the pointer is ever destroyed while
// input waits for it; a new figure is drawn into a spare image first and
// shown only once it is complete.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "analysis/readout.h"
#include "analysis/view_stack.h"
#include "figure/figure.h"
#include "figure/layout.h"

namespace tarvek::app {

struct FigurePage {
  int index = 0;  // 0: figure 1 ("ROC curve"), 1: figure 2 ("Plot (F₁, H₁)")
  std::string page, canvas, toolbar, readout_label;
  std::string image;        // the image on the canvas
  std::string spare_image;  // where the next run's figure is drawn meanwhile
  // Both images hold cairo's pixels as drawn (tk::shows_argb32), else they
  // are photo images, which convert them for the screen.
  bool direct_pixels = false;
  bool built = false;  // canvas and toolbar exist

  std::shared_ptr<const figure::Figure> figure;
  figure::Layout layout;  // of the image on the canvas: the pointer's transform
  std::optional<analysis::ViewStack> views;
  std::optional<analysis::ReadoutLattice> readout;
  // The next run's figure, complete in the spare image, with its layout.
  std::shared_ptr<const figure::Figure> drawn;
  figure::Layout drawn_layout;

  bool zoom_mode = false;
  std::optional<figure::Point> drag_start;  // canvas pixels of a zoom drag
  bool render_pending = false;              // an idle re-render is scheduled
  bool rendering = false;                   // inside render_view
  int render_count = 0;                     // renders so far (bursts must merge)
};

}  // namespace tarvek::app
