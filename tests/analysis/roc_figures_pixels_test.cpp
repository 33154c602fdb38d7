// The rendered figures, pixel by pixel: lattice squares where and in the colour they belong.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "figure/layout.h"
#include "figure/raster.h"
#include "analysis/roc_figures.h"
#include "analysis/run_results.h"

namespace tarvek::analysis {
namespace {

using Rgb = std::array<int, 3>;

// The p-value ramp written out on its own: white, #00CC00 at 0.25, #0080FF at 0.5 and above.
Rgb expected_colour(double p) {
  auto mix = [](Rgb a, Rgb b, double t) {
    Rgb out{};
    for (int k = 0; k < 3; ++k) out[static_cast<std::size_t>(k)] =
        static_cast<int>(std::lround(a[static_cast<std::size_t>(k)] + (b[static_cast<std::size_t>(k)] - a[static_cast<std::size_t>(k)]) * t));
    return out;
  };
  const Rgb white{255, 255, 255}, green{0x00, 0xCC, 0x00}, blue{0x00, 0x80, 0xFF};
  if (p <= 0.0) return white;
  if (p < 0.25) return mix(white, green, p / 0.25);
  if (p < 0.5) return mix(green, blue, (p - 0.25) / 0.25);
  return blue;
}

Rgb pixel(const figure::Raster& r, int x, int y) {
  const std::uint8_t* px = &r.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width) +
                                    static_cast<std::size_t>(x)) * 4];
  return {px[0], px[1], px[2]};
}

::testing::AssertionResult near(const Rgb& got, const Rgb& want) {
  for (std::size_t k = 0; k < 3; ++k)
    if (std::abs(got[k] - want[k]) > 1)
      return ::testing::AssertionFailure() << "rgb(" << got[0] << ", " << got[1] << ", " << got[2]
                                           << ") instead of rgb(" << want[0] << ", " << want[1] << ", "
                                           << want[2] << ")";
  return ::testing::AssertionSuccess();
}

RocFigureInputs inputs(std::shared_ptr<const engine::RunResults> run, int n) {
  RocFigureInputs in;
  in.results = std::move(run);
  in.n = n;
  in.f1 = 0.65;
  in.h1 = 0.75;
  in.title = "ROC";
  in.view_style = "earth";
  return in;
}

// With N = 1 the four squares sit on the corners, each cut by the plot
// area's edges to the quarter inside it: at the window's canvas size, at the
// figure's own size and on a canvas wider than the squares (where they grow to
// the lattice step so as to leave no gap). Where squares wider than the plot's
// half overlap, the one drawn later (higher index) shows, so the quarters meet
// half a side from the later corner.
TEST(RocFigurePixels, OneStepLatticeShowsFourQuarters) {
  // x-major: (0, 0), (0, 1), (1, 0), (1, 1).
  const std::array<double, 4> z{0.0, 0.1, 0.3, 0.45};
  const RocFigures figs =
      roc_figures(inputs(testing::bare_lattice(1, {z.begin(), z.end()}), 1), engine::UserRocData::none());
  for (const auto& [w, h] : {std::pair{688, 600}, std::pair{600, 600}, std::pair{700, 640}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    const figure::Layout layout = figure::compute_layout(figs.fig1, w, h);
    const figure::Raster image = figure::render_rgba(figs.fig1, layout);
    const figure::Rect& plot = layout.plot;
    const double side = std::max({356.5 * layout.px_per_pt, plot.w, plot.h});
    const double right_from = plot.right() - side / 2;  // column 1 covers pixels from here
    const double top_until = plot.y + side / 2;         // row 1 covers pixels above this
    int checked = 0;
    auto check = [&](int px, int py, const std::string& where) {
      const double cx = px + 0.5, cy = py + 0.5;
      if (std::abs(cx - right_from) < 2 || std::abs(cy - top_until) < 2) return;  // on a seam
      for (int k = 0; k <= 8; ++k)  // on a grid line
        if (std::abs(cx - layout.transform.x_to_pixel(k / 8.0)) < 2 ||
            std::abs(cy - layout.transform.y_to_pixel(k / 8.0)) < 2)
          return;
      ++checked;
      const int i = cx >= right_from ? 1 : 0;
      const int j = cy < top_until ? 1 : 0;
      EXPECT_TRUE(near(pixel(image, px, py), expected_colour(z[static_cast<std::size_t>(i * 2 + j)])))
          << where << " pixel " << px << ", " << py << " of square (" << i << ", " << j << ")";
    };
    // Inside every cell of the 1/8 grid, clear of its lines.
    for (int k = 0; k < 8; ++k)
      for (int m = 0; m < 8; ++m) {
        const figure::Point p = layout.transform.to_pixel({(k + 0.5) / 8, (m + 0.5) / 8});
        check(static_cast<int>(p.x), static_cast<int>(p.y), "grid cell");
      }
    // Right up to the plot area's edges, and on both sides of each seam.
    const int xs[] = {static_cast<int>(plot.x) + 2, static_cast<int>(right_from) - 3,
                      static_cast<int>(right_from) + 3, static_cast<int>(plot.right()) - 3};
    const int ys[] = {static_cast<int>(plot.y) + 2, static_cast<int>(top_until) - 3,
                      static_cast<int>(top_until) + 3, static_cast<int>(plot.bottom()) - 3};
    for (int px : xs)
      for (int py : ys) check(px, py, "edge or seam");
    EXPECT_GT(checked, 70);
    // All four squares show: each takes at least a fifth of each axis.
    EXPECT_GT(right_from - plot.x, plot.w / 5);
    EXPECT_GT(plot.right() - right_from, plot.w / 5);
    EXPECT_GT(top_until - plot.y, plot.h / 5);
    EXPECT_GT(plot.bottom() - top_until, plot.h / 5);
  }
}

// A computed run at the window's canvas size: the pixel under a lattice
// point shows the ramp colour of that point's p-value. The points lie clear
// of the grid and of the three critical ellipses, in the ramp's graded part.
TEST(RocFigurePixels, PixelAtALatticePointHasTheRampColourOfItsPValue) {
  constexpr int n = 100;
  const auto run = testing::computed_run(n);
  const RocFigures figs = roc_figures(inputs(run, n), engine::UserRocData::none());
  const std::vector<double>& z = run->out_field.doubles("z");
  struct Point {
    int i, j;
  };
  const Point points[] = {{30, 45}, {55, 68}, {78, 84}, {20, 27}, {60, 40}};
  for (const figure::Figure* f : {&figs.fig1, &figs.fig2}) {
    const figure::Layout layout = figure::compute_layout(*f, 688, 600);
    const figure::Raster image = figure::render_rgba(*f, layout);
    for (const Point& pt : points) {
      const double p = z[static_cast<std::size_t>(pt.i * (n + 1) + pt.j)];
      const figure::Point c = layout.transform.to_pixel({pt.i / double{n}, pt.j / double{n}});
      EXPECT_TRUE(near(pixel(image, static_cast<int>(c.x), static_cast<int>(c.y)), expected_colour(p)))
          << "lattice point (" << pt.i << ", " << pt.j << "), p-value " << p;
    }
  }
}

// Zoomed in, the lattice step spans more than the squares' 356.5/N points;
// the squares grow to the step, so no white (the ramp's colour for p = 0)
// shows between them: every pixel of a uniform p = 0.3 lattice off the grid
// lines keeps the colour of 0.3.
TEST(RocFigurePixels, ZoomedSquaresMeetWithoutGaps) {
  constexpr int n = 10;
  const RocFigures figs = roc_figures(
      inputs(testing::bare_lattice(n, std::vector<double>((n + 1) * (n + 1), 0.3)), n), engine::UserRocData::none());
  const figure::ViewLimits zoomed{{0.32, 0.61}, {0.27, 0.58}};
  const figure::Layout layout = figure::compute_layout(figs.fig1, 695, 600, zoomed);
  ASSERT_GT(layout.plot.w / (0.29 * n), 356.5 / n * layout.px_per_pt * 2) << "the step is wider than a square";
  const figure::Raster image = figure::render_rgba(figs.fig1, layout);
  int checked = 0;
  for (int py = static_cast<int>(layout.plot.y) + 2; py < static_cast<int>(layout.plot.bottom()) - 2; py += 3)
    for (int px = static_cast<int>(layout.plot.x) + 2; px < static_cast<int>(layout.plot.right()) - 2; px += 3) {
      bool on_grid = false;
      for (int k = 0; k <= 8; ++k)
        on_grid = on_grid || std::abs(layout.transform.x_to_pixel(k / 8.0) - (px + 0.5)) < 2 ||
                  std::abs(layout.transform.y_to_pixel(k / 8.0) - (py + 0.5)) < 2;
      if (on_grid) continue;
      ++checked;
      ASSERT_TRUE(near(pixel(image, px, py), expected_colour(0.3))) << "pixel " << px << ", " << py;
    }
  EXPECT_GT(checked, 5000);
}

// As drawn, in the window and in every saved raster: a 500-character title
// changes nothing below its own line (the plot area, legend and colour bar
// stay pixel for pixel where a short title has them), and it is not cut by
// the figure's edges, whose columns stay white.
TEST(RocFigurePixels, ALongTitleChangesOnlyItsOwnLine) {
  const auto run = testing::computed_run(20);
  std::string long_title;
  while (long_title.size() < 500) long_title += "Heavy-rain warnings for the northern coast, 2001 to 2020; ";
  long_title.resize(500);
  RocFigureInputs short_in = inputs(run, 20), long_in = inputs(run, 20);
  long_in.title = long_title;
  const RocFigures short_figs = roc_figures(short_in, engine::UserRocData::none());
  const RocFigures long_figs = roc_figures(long_in, engine::UserRocData::none());
  for (const auto& [w, h] : {std::pair{695, 600}, std::pair{1000, 700}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    const figure::Layout layout = figure::compute_layout(short_figs.fig1, w, h);
    const figure::Raster short_image = figure::render_rgba(short_figs.fig1, w, h);
    const figure::Raster long_image = figure::render_rgba(long_figs.fig1, w, h);
    // The title's line ends 15 points above the plot area.
    const int below_title = static_cast<int>(layout.plot.y - 15 * layout.px_per_pt) + 1;
    int differing = 0;
    for (int y = below_title; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (pixel(short_image, x, y) != pixel(long_image, x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    int title_pixels = 0;
    for (int y = 0; y < below_title; ++y) {
      for (int x = 0; x < w; ++x)
        if (pixel(long_image, x, y) != Rgb{255, 255, 255}) ++title_pixels;
      EXPECT_EQ(pixel(long_image, 0, y), (Rgb{255, 255, 255})) << "row " << y;
      EXPECT_EQ(pixel(long_image, w - 1, y), (Rgb{255, 255, 255})) << "row " << y;
    }
    EXPECT_GT(title_pixels, 500) << "the title is drawn";
  }
}

}  // namespace
}  // namespace tarvek::analysis
