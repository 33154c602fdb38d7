/*
 * Paints a fixed-size page that explains the ROC figures, using an example computed by the engine.
 * One Square maps rates to pixels for the field, curves, axes and arrows, so they stay aligned.
 * The null distribution is computed once and feeds the field and the curves; the k values found
 * while drawing the curves go on to the notes, so that an arrow can end exactly on an ellipse.
 * Later drawing covers earlier drawing, which fixes the order of the steps.
 */
#include "guide_picture.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/k_ellipse.h"
#include "engine/null_distribution.h"
#include "figure/layout.h"
#include "paint.h"
#include "png_file.h"

namespace tarvek::tools {

namespace {

// The text in draw_guide spells out both numbers, so they have to change together.
constexpr std::int64_t P = 15, Q = 35;

// The ROC square of the example: x = false alarm rate, y = hit rate.
struct Square {
  // In pixels: the square covers 70 to 450 across and 130 to 510 down.
  double x0 = 70, y0 = 130, side = 380;
  double X(double x) const { return x0 + x * side; }
  // Cairo's y grows downwards, so the rate is flipped: hit rate 0 lands at 510 and hit rate 1 at
  // 130.
  double Y(double y) const { return y0 + (1 - y) * side; }
};

// The figures' ramp: white at 0, #00CC00 at 0.25, #0080FF at 0.5 and above.
void set_ramp(cairo_t* cr, double z) {
  // Values outside 0 to 0.5 take the colour of the nearer end, so 0.7 is drawn as 0.5.
  const double t = std::fmin(std::fmax(z, 0.0), 0.5);
  if (t <= 0.25) {
    const double u = t / 0.25;
    // White fades to green: z = 0.125 gives u = 0.5 and the colour (0.5, 0.9, 0.5).
    cairo_set_source_rgb(cr, 1 - u, 1 + u * (0.8 - 1), 1 - u);
  } else {
    const double u = (t - 0.25) / 0.25;
    // Starts at (0, 0.8, 0), where the first half ends, so the ramp has no jump at 0.25; it ends
    // at (0, 0.5, 1).
    cairo_set_source_rgb(cr, 0, 0.8 + u * (0.5 - 0.8), u);
  }
}

void draw_field(cairo_t* cr, const Square& sq, const engine::NullDistribution& dist) {
  const int n = 95;
  // 380 / 95 makes each cell 4 px. Cells are centred on their points, so those on the border reach
  // 2 px beyond the square.
  const double cell = sq.side / n;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const double x = double(i) / n, y = double(j) / n;
      set_ramp(cr, engine::calc_p_value(dist, engine::calc_auc(x, y, P, Q)));
      // The extra 0.6 px makes neighbours overlap, which keeps antialiased edges from showing as
      // thin seams.
      cairo_rectangle(cr, sq.X(x) - cell / 2, sq.Y(y) - cell / 2, cell + 0.6, cell + 0.6);
      cairo_fill(cr);
    }
}

// The 10 %, 5 % and 1 % ellipses and a user's curve; returns the ellipses' k.
std::array<double, 4> draw_curves(cairo_t* cr, const Square& sq, const engine::NullDistribution& dist) {
  // The clip below holds until the matching restore. It trims whatever leaves the square, such as
  // the outer parts of the dots at (0, 0) and (1, 1); left in place, it would also hide the labels
  // drawn later outside the square.
  cairo_save(cr);
  cairo_rectangle(cr, sq.x0, sq.y0, sq.side, sq.side);
  cairo_clip(cr);
  const unsigned colours[] = {0x0000FF, 0x008000, 0xFF0000};
  // Indexed like auccr, so ks[2] belongs to the second, green ellipse; ks[0] is not set and stays
  // 0.
  std::array<double, 4> ks{};
  for (int l = 1; l <= 3; ++l) {
    const double k = ks[l] = engine::calc_k_for_auc(dist.auccr[l], P, Q);
    set_rgb(cr, colours[l - 1]);
    cairo_set_line_width(cr, 1.6);
    for (int i = 0; i <= 200; ++i) {
      const double x = i / 200.0;
      const double y = engine::calc_ellipse_y(x, k, P, Q);
      if (i == 0) cairo_move_to(cr, sq.X(x), sq.Y(y)); else cairo_line_to(cr, sq.X(x), sq.Y(y));
    }
    cairo_stroke(cr);
  }
  const double pts[][2] = {{0, 0}, {0.1, 0.35}, {0.25, 0.62}, {0.45, 0.8}, {0.7, 0.93}, {1, 1}};
  set_rgb(cr, 0x800080);
  cairo_set_line_width(cr, 1.5);
  // The stroke before this emptied the path, so the first cairo_line_to acts as a move and no
  // stray line leads to (0, 0).
  for (const auto& p : pts) cairo_line_to(cr, sq.X(p[0]), sq.Y(p[1]));
  cairo_stroke(cr);
  for (const auto& p : pts) {
    cairo_arc(cr, sq.X(p[0]), sq.Y(p[1]), 3.5, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  return ks;
}

void draw_axes(cairo_t* cr, const Square& sq) {
  set_rgb(cr, 0x808080);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, sq.x0, sq.y0, sq.side, sq.side);
  cairo_stroke(cr);
  const TextStyle tick{9, 0x808080};
  for (int t = 0; t <= 4; ++t) {
    const std::string label = figure::tick_text(t / 4.0, 2);
    draw_text(cr, sq.x0 - 40, sq.Y(t / 4.0) - 8, label, tick);
    // Zero is labelled on the vertical axis only, as both axes start at the same corner.
    if (t > 0) draw_text(cr, sq.X(t / 4.0) - 14, sq.y0 + sq.side + 4, label, tick);
  }
  const TextStyle axis{11, 0x333333};
  draw_text(cr, sq.x0 + sq.side / 2 - 60, sq.y0 + sq.side + 22, "False Alarm Rate", axis);
  cairo_save(cr);
  // The origin moves before the turn, so the text starts at (14, 350) and reads upwards.
  cairo_translate(cr, 14, sq.y0 + sq.side / 2 + 30);
  cairo_rotate(cr, -std::numbers::pi / 2);
  draw_text(cr, 0, 0, "Hit Rate", axis);
  cairo_restore(cr);
}

void draw_colour_bar(cairo_t* cr) {
  const double bx = 470, by = 150, bh = 200;
  for (int i = 0; i < 200; ++i) {
    // Row 0 is the bottom one and blue at 0.5; row 199, at the top, is almost white at 0.0025.
    // Rows are 1 px apart but 1.2 px high, so no gaps show.
    set_ramp(cr, 0.5 - 0.5 * (i / 200.0));
    cairo_rectangle(cr, bx, by + bh - i - 1, 18, 1.2);
    cairo_fill(cr);
  }
  draw_text(cr, bx - 4, by - 22, "p-value", {10, 0x333333});
  const char* marks[] = {"- 50%", "- 40%", "- 30%", "- 20%", "- 10%", "- 0%"};
  for (int i = 0; i < 6; ++i)
    draw_text(cr, bx + 20, by + bh - (i / 10.55) / 0.5 * bh - 8, marks[i], {8, 0x333333});
}

void draw_notes(cairo_t* cr, const Square& sq, const std::array<double, 4>& ks) {
  const double nx = 530;
  const TextStyle note{9, 0x053740, 155};
  draw_text(cr, nx, 128, "<b>Colour = p-value</b>\nwhite: very small, the point is far from chance; "
                         "green about 0.25; blue 0.5 and above, no evidence of skill.", note);
  draw_text(cr, nx, 300, "<b>k-ellipses</b>\n<span foreground='#FF0000'>red 1 %</span>, "
                         "<span foreground='#008000'>green 5 %</span>, <span foreground='#0000FF'>blue 10 %</span>: "
                         "a ROC curve lying above one of them has an AUC significant at that level.", note);
  // Non-breaking spaces keep each point on one line.
  draw_text(cr, nx, 440, "<b>Data</b> (<span foreground='#800080'>purple</span>)\nthe user's ROC curve, "
                         "joined to (0, 0) and (1, 1); its trapezoid AUC and p-value are in the Results panel.",
            note);
  // The end point is computed from the k of the green ellipse, so the arrow follows that curve if
  // P or Q changes.
  draw_arrow(cr, nx - 4, 320, sq.X(0.62), sq.Y(engine::calc_ellipse_y(0.62, ks[2], P, Q)));
  // This is the fourth point of the example curve in draw_curves, written out again; moving that
  // point means moving the arrow too.
  draw_arrow(cr, nx - 4, 460, sq.X(0.45), sq.Y(0.8));
  draw_arrow(cr, nx - 4, 180, sq.X(0.93), sq.Y(0.97));
}

void draw_guide(cairo_t* cr) {
  set_rgb(cr, 0xFFFFFF);
  cairo_paint(cr);
  draw_text(cr, 24, 14, "How to read the ROC figures", {18, 0x053740, -1, true});
  // A non-breaking hyphen keeps "k-ellipse" on one line.
  draw_text(cr, 24, 46,
            "Example: P = 15 positive and Q = 35 negative events. Every point of the ROC square lies "
            "on one k‑ellipse, a curve of constant AUC; its colour is the p-value of that AUC under "
            "the hypothesis of no skill.",
            {10, 0x333333, 647});
  const Square sq;
  const auto dist = engine::calc_null_distribution(P, Q);
  draw_field(cr, sq, dist);
  const auto ks = draw_curves(cr, sq, dist);
  draw_axes(cr, sq);
  draw_colour_bar(cr);
  draw_notes(cr, sq, ks);
  draw_text(cr, 24, 590,
            "<b>Figure 2, \"Plot (F₁, H₁)\"</b> draws, instead of the data, the dashed k-ellipse through "
            "your point (F₁, H₁) and the point itself: the Results panel gives that ellipse's AUC and p-value.\n"
            "<b>Diagonal</b>: AUC 0.5, no skill. A point below it counts like its mirror image above it.\n"
            "<b>Readout</b>: moving the pointer over a figure shows the nearest lattice point, its "
            "p-value and its AUC under the figure. The toolbar zooms and saves.\n"
            "<b>Resolution N</b>: the number of lattice steps per axis; larger N gives a finer field.",
            {10, 0x333333, 647});
}

}  // namespace

void make_guide_picture(const std::filesystem::path& path) {
  // The format has no alpha channel, so the page is opaque.
  make_png(path, CAIRO_FORMAT_RGB24, guide_width, guide_height, draw_guide);
}

}  // namespace tarvek::tools
