/*
 * Paints the 75 x 75 logo in layers, each over the last: a rounded tile, a dashed diagonal, the
 * curve and the name. make_png supplies the context and writes the result.
 */
#include "logo.h"

#include <cmath>
#include <numbers>

#include "engine/k_ellipse.h"
#include "paint.h"
#include "png_file.h"

namespace tarvek::tools {

namespace {

void rounded_square(cairo_t* cr, double size, double r) {
  constexpr double pi = std::numbers::pi;
  cairo_new_sub_path(cr);
  cairo_arc(cr, size - r, r, r, -pi / 2, 0);
  cairo_arc(cr, size - r, size - r, r, 0, pi / 2);
  cairo_arc(cr, r, size - r, r, pi / 2, pi);
  cairo_arc(cr, r, r, r, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

void draw_logo(cairo_t* cr) {
  rounded_square(cr, 75, 12);
  set_rgb(cr, 0x053740);
  cairo_fill(cr);
  const double x0 = 12, y0 = 52, side = 40;
  set_rgb(cr, 0x7FA8AE);
  cairo_set_line_width(cr, 1.2);
  const double dash[] = {3, 2};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x0 + side, y0 - side);
  cairo_stroke(cr);
  // The dash pattern outlasts the stroke, so without this the curve would be dashed too.
  cairo_set_dash(cr, nullptr, 0, 0);
  const double k = engine::calc_k_for_auc(0.85, 10, 10);
  set_rgb(cr, 0x00CC00);
  cairo_set_line_width(cr, 3);
  for (int i = 0; i <= 60; ++i) {
    const double x = i / 60.0;
    const double y = std::fmin(engine::calc_ellipse_y(x, k, 10, 10), 1.0);
    // The path is empty after the last stroke, so the first point starts the curve. Cairo's y
    // grows downwards: (0, 0) lands at (12, 52) and (1, 1) at (52, 12).
    cairo_line_to(cr, x0 + x * side, y0 - y * side);
  }
  cairo_stroke(cr);
  draw_text(cr, 8, 55, "TARVEK", {8, 0xFFFFFF, -1, true});
}

}  // namespace

void make_logo(const std::filesystem::path& path) {
  make_png(path, CAIRO_FORMAT_ARGB32, 75, 75, draw_logo);
}

}  // namespace tarvek::tools
