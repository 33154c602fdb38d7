// Figure drawing: turns a figure and its layout into renderer calls.
// Used by render_rgba and every export format.
// Guarantees: order is background, square fields, grid, lines and markers, ticks, spines, legend
// samples, colour bar, texts; everything of the plot area is clipped to it; no text is measured here.
#pragma once

#include "figure/figure.h"
#include "figure/layout.h"
#include "figure/renderer.h"

namespace tarvek::figure {

void draw_figure(const Figure& figure, const Layout& layout, Renderer& renderer);

}  // namespace tarvek::figure
