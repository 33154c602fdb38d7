/*
 * Draws the five toolbar icons in pixel coordinates on a 24 x 24 grid. A table pairs each file
 * name with its drawing function, and make_png runs that function on a new surface and writes the
 * file. The drawing functions call pen before stroking, since a new context has cairo's default
 * pen.
 */
#include "toolbar_icons.h"

#include <numbers>

#include "paint.h"
#include "png_file.h"

namespace tarvek::tools {

namespace {

constexpr unsigned ink = 0x333333;

// Two-pixel lines on whole coordinates cover whole pixel columns and rows.
void pen(cairo_t* cr, double width = 2.0) {
  set_rgb(cr, ink);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// Adds to the current path without starting a new one. Callers put cairo_new_sub_path between
// shapes; without it draw_home would join the roof's end (21, 12) to the wall's top (6, 10).
void polyline(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
  for (const auto& [x, y] : points) cairo_line_to(cr, x, y);
}

void draw_home(cairo_t* cr) {
  pen(cr);
  polyline(cr, {{3, 12}, {12, 3}, {21, 12}});
  cairo_new_sub_path(cr);
  polyline(cr, {{6, 10}, {6, 20}, {18, 20}, {18, 10}});
  cairo_new_sub_path(cr);
  polyline(cr, {{10, 20}, {10, 14}, {14, 14}, {14, 20}});
  cairo_stroke(cr);
}

// An arrow pointing left (dir = -1) or right (dir = +1).
void draw_arrow_icon(cairo_t* cr, int dir) {
  // For dir = -1 the tip is at 4 and the barbs start at 4 + 7 = 11; for +1 they are at 20 and 13.
  const double tip = dir < 0 ? 4 : 20, tail = dir < 0 ? 20 : 4, barb = tip - dir * 7;
  pen(cr);
  polyline(cr, {{tail, 12}, {tip, 12}});
  cairo_new_sub_path(cr);
  polyline(cr, {{barb, 5}, {tip, 12}, {barb, 19}});
  cairo_stroke(cr);
}

void draw_back(cairo_t* cr) { draw_arrow_icon(cr, -1); }
void draw_forward(cairo_t* cr) { draw_arrow_icon(cr, +1); }

void draw_zoom(cairo_t* cr) {
  pen(cr);
  cairo_arc(cr, 10, 10, 6, 0, 2 * std::numbers::pi);
  cairo_stroke(cr);
  // The thicker handle starts about 6.5 from the circle's centre, within the ring's stroke, which
  // covers 5 to 7, so the two join without a gap.
  pen(cr, 3.0);
  polyline(cr, {{14.6, 14.6}, {20, 20}});
  cairo_stroke(cr);
}

void draw_save(cairo_t* cr) {
  pen(cr);
  polyline(cr, {{4, 4}, {17, 4}, {20, 7}, {20, 20}, {4, 20}});
  cairo_close_path(cr);
  cairo_new_sub_path(cr);
  polyline(cr, {{8, 4}, {8, 9}, {15, 9}, {15, 4}});
  cairo_new_sub_path(cr);
  polyline(cr, {{7, 20}, {7, 13}, {17, 13}, {17, 20}});
  cairo_stroke(cr);
  set_rgb(cr, ink);
  cairo_rectangle(cr, 12, 5, 2, 3);
  cairo_fill(cr);
}

}  // namespace

void make_toolbar_icons(const std::filesystem::path& folder) {
  const struct {
    const char* file;
    void (*draw)(cairo_t*);
  } icons[] = {
      {"tb_home.png", draw_home},       {"tb_back.png", draw_back}, {"tb_forward.png", draw_forward},
      {"tb_zoom.png", draw_zoom},       {"tb_save.png", draw_save},
  };
  // make_png throws on the first failure: icons already written stay, and the later ones are not
  // attempted.
  for (const auto& icon : icons)
    make_png(folder / icon.file, CAIRO_FORMAT_ARGB32, toolbar_icon_size, toolbar_icon_size, icon.draw);
}

}  // namespace tarvek::tools
