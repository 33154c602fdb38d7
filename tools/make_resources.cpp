// Draws the application's two pictures: the 75 x 75 logo and the start
// picture, a guide to reading the figures (697 x 746). The guide's field and
// ellipses come from the engine, so the picture shows what the figures show.
// Usage: tarvek-make-resources <resources folder>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/k_ellipse.h"
#include "engine/null_distribution.h"

namespace {

constexpr std::int64_t P = 15, Q = 35;

void rgb(cairo_t* cr, unsigned hex) {
  cairo_set_source_rgb(cr, ((hex >> 16) & 255) / 255.0, ((hex >> 8) & 255) / 255.0, (hex & 255) / 255.0);
}

// The figures' ramp: white at 0, #00CC00 at 0.25, #0080FF at 0.5 and above.
void ramp(cairo_t* cr, double z) {
  const double t = std::fmin(std::fmax(z, 0.0), 0.5);
  double r, g, b;
  if (t <= 0.25) {
    const double u = t / 0.25;
    r = 1 - u, g = 1 + u * (0.8 - 1), b = 1 - u;
  } else {
    const double u = (t - 0.25) / 0.25;
    r = 0, g = 0.8 + u * (0.5 - 0.8), b = u;
  }
  cairo_set_source_rgb(cr, r, g, b);
}

void text(cairo_t* cr, double x, double y, const std::string& markup, int size, unsigned colour,
          int width = -1, bool bold = false) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string(("DejaVu Sans " + std::to_string(size)).c_str());
  if (bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, font);
  if (width > 0) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  }
  pango_layout_set_markup(layout, markup.c_str(), -1);
  rgb(cr, colour);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
}

void arrow(cairo_t* cr, double x0, double y0, double x1, double y1) {
  rgb(cr, 0x333333);
  cairo_set_line_width(cr, 1.2);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  const double a = std::atan2(y1 - y0, x1 - x0);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x1 - 8 * std::cos(a - 0.4), y1 - 8 * std::sin(a - 0.4));
  cairo_line_to(cr, x1 - 8 * std::cos(a + 0.4), y1 - 8 * std::sin(a + 0.4));
  cairo_close_path(cr);
  cairo_fill(cr);
}

void draw_guide(const std::string& path) {
  const int W = 697, H = 746;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
  cairo_t* cr = cairo_create(s);
  rgb(cr, 0xFFFFFF);
  cairo_paint(cr);

  text(cr, 24, 14, "How to read the ROC figures", 18, 0x053740, -1, true);
  text(cr, 24, 46,
       "Example: P = 15 positive and Q = 35 negative events. Every point of the ROC square lies "
       "on one k-ellipse, a curve of constant AUC; its colour is the p-value of that AUC under "
       "the hypothesis of no skill.",
       10, 0x333333, 650);

  // The square: x = false alarm rate, y = hit rate.
  const double x0 = 70, y0 = 130, side = 380;
  auto X = [&](double x) { return x0 + x * side; };
  auto Y = [&](double y) { return y0 + (1 - y) * side; };
  const auto dist = tarvek::engine::calc_null_distribution(P, Q);
  const int n = 95;
  const double cell = side / n;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const double x = double(i) / n, y = double(j) / n;
      ramp(cr, tarvek::engine::calc_p_value(dist, tarvek::engine::calc_auc(x, y, P, Q)));
      cairo_rectangle(cr, X(x) - cell / 2, Y(y) - cell / 2, cell + 0.6, cell + 0.6);
      cairo_fill(cr);
    }
  cairo_save(cr);
  cairo_rectangle(cr, x0, y0, side, side);
  cairo_clip(cr);
  const unsigned colours[] = {0x0000FF, 0x008000, 0xFF0000};
  double ks[4] = {};
  for (int l = 1; l <= 3; ++l) {
    const double k = ks[l] = tarvek::engine::calc_k_for_auc(dist.auccr[l], P, Q);
    rgb(cr, colours[l - 1]);
    cairo_set_line_width(cr, 1.6);
    for (int i = 0; i <= 200; ++i) {
      const double x = i / 200.0;
      const double y = tarvek::engine::calc_ellipse_y(x, k, P, Q);
      if (i == 0) cairo_move_to(cr, X(x), Y(y)); else cairo_line_to(cr, X(x), Y(y));
    }
    cairo_stroke(cr);
  }
  // A user's curve, as figure 1 draws it.
  const double pts[][2] = {{0, 0}, {0.1, 0.35}, {0.25, 0.62}, {0.45, 0.8}, {0.7, 0.93}, {1, 1}};
  rgb(cr, 0x800080);
  cairo_set_line_width(cr, 1.5);
  for (int i = 0; i < 6; ++i) {
    if (i == 0) cairo_move_to(cr, X(pts[i][0]), Y(pts[i][1])); else cairo_line_to(cr, X(pts[i][0]), Y(pts[i][1]));
  }
  cairo_stroke(cr);
  for (const auto& p : pts) {
    cairo_arc(cr, X(p[0]), Y(p[1]), 3.5, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  rgb(cr, 0x808080);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, x0, y0, side, side);
  cairo_stroke(cr);
  for (int t = 0; t <= 4; ++t) {
    char label[8];
    std::snprintf(label, sizeof label, "%.2f", t / 4.0);
    text(cr, x0 - 40, Y(t / 4.0) - 8, label, 9, 0x808080);
    if (t > 0) text(cr, X(t / 4.0) - 14, y0 + side + 4, label, 9, 0x808080);
  }
  text(cr, x0 + side / 2 - 60, y0 + side + 22, "False Alarm Rate", 11, 0x333333);
  cairo_save(cr);
  cairo_translate(cr, 14, y0 + side / 2 + 30);
  cairo_rotate(cr, -M_PI / 2);
  text(cr, 0, 0, "Hit Rate", 11, 0x333333);
  cairo_restore(cr);

  // Colour bar.
  const double bx = 470, by = 150, bh = 200;
  for (int i = 0; i < 200; ++i) {
    ramp(cr, 0.5 - 0.5 * (i / 200.0));
    cairo_rectangle(cr, bx, by + bh - i - 1, 18, 1.2);
    cairo_fill(cr);
  }
  text(cr, bx - 4, by - 22, "p-value", 10, 0x333333);
  const char* marks[] = {"- 50%", "- 40%", "- 30%", "- 20%", "- 10%", "- 0%"};
  for (int i = 0; i < 6; ++i) text(cr, bx + 20, by + bh - (i / 10.55) / 0.5 * bh - 8, marks[i], 8, 0x333333);

  // Notes.
  const double nx = 532;
  text(cr, nx, 128, "<b>Colour = p-value</b>\nwhite: very small, the point is far from chance; "
                    "green about 0.25; blue 0.5 and above, no evidence of skill.", 9, 0x053740, 155);
  text(cr, nx, 300, "<b>k-ellipses</b>\n<span foreground='#FF0000'>red 1 %</span>, "
                    "<span foreground='#008000'>green 5 %</span>, <span foreground='#0000FF'>blue 10 %</span>: "
                    "a ROC curve lying above one of them has an AUC significant at that level.",
       9, 0x053740, 155);
  text(cr, nx, 440, "<b>Data</b> (<span foreground='#800080'>purple</span>)\nthe user's ROC curve, "
                    "joined to (0, 0) and (1, 1); its trapezoid AUC and p-value are in the Results panel.",
       9, 0x053740, 155);
  arrow(cr, nx - 4, 320, X(0.62), Y(tarvek::engine::calc_ellipse_y(0.62, ks[2], P, Q)));
  arrow(cr, nx - 4, 460, X(0.45), Y(0.8));
  arrow(cr, nx - 4, 180, X(0.93), Y(0.97));

  text(cr, 24, 590,
       "<b>Figure 2, \"Plot (F₁, H₁)\"</b> draws, instead of the data, the dashed k-ellipse through "
       "your point (F₁, H₁) and the point itself: the Results panel gives that ellipse's AUC and p-value.\n"
       "<b>Diagonal</b>: AUC 0.5, no skill. A point below it counts like its mirror image above it.\n"
       "<b>Readout</b>: moving the pointer over a figure shows the nearest lattice point, its "
       "p-value and its AUC under the figure. The toolbar zooms and saves.\n"
       "<b>Resolution N</b>: the number of lattice steps per axis; larger N gives a finer field.",
       10, 0x333333, 650);

  cairo_surface_write_to_png(s, path.c_str());
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

void draw_logo(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 75, 75);
  cairo_t* cr = cairo_create(s);
  const double r = 12;
  cairo_new_sub_path(cr);
  cairo_arc(cr, 75 - r, r, r, -M_PI / 2, 0);
  cairo_arc(cr, 75 - r, 75 - r, r, 0, M_PI / 2);
  cairo_arc(cr, r, 75 - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  rgb(cr, 0x053740);
  cairo_fill(cr);
  // A significant ROC curve above the dashed chance line.
  const double x0 = 12, y0 = 52, side = 40;
  rgb(cr, 0x7FA8AE);
  cairo_set_line_width(cr, 1.2);
  const double dash[] = {3, 2};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x0 + side, y0 - side);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  const double k = tarvek::engine::calc_k_for_auc(0.85, 10, 10);
  rgb(cr, 0x00CC00);
  cairo_set_line_width(cr, 3);
  for (int i = 0; i <= 60; ++i) {
    const double x = i / 60.0;
    const double y = std::fmin(tarvek::engine::calc_ellipse_y(x, k, 10, 10), 1.0);
    if (i == 0) cairo_move_to(cr, x0 + x * side, y0 - y * side); else cairo_line_to(cr, x0 + x * side, y0 - y * side);
  }
  cairo_stroke(cr);
  text(cr, 8, 55, "TARVEK", 8, 0xFFFFFF, -1, true);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  draw_logo(dir + "/LOGO_TARVEK_75x75.png");
  draw_guide(dir + "/graph_interpretation.png");
  return 0;
}
