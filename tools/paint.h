// Paint helpers of the generator: colours from hex words, text with pango markup, arrows.
// Used by the guide picture, the logo and the toolbar icons.
// Guarantees: every helper leaves the context's path empty; each sets the colour (and the arrow its
// line width) it draws with.
#pragma once

#include <cairo.h>

#include <string>

namespace tarvek::tools {

// 0xRRGGBB, opaque.
void set_rgb(cairo_t* cr, unsigned hex);

struct TextStyle {
  int size = 10;          // points at the pango-cairo default of 96 dpi
  unsigned colour = 0x333333;
  int wrap_width = -1;    // pixels; -1 for one line per paragraph
  bool bold = false;
};

// Pango markup with its top-left corner at (x, y), in DejaVu Sans.
void draw_text(cairo_t* cr, double x, double y, const std::string& markup, const TextStyle& style);

// A thin line from (x0, y0) with a filled head at (x1, y1).
void draw_arrow(cairo_t* cr, double x0, double y0, double x1, double y1);

}  // namespace tarvek::tools
