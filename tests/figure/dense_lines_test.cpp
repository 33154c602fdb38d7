// Lines whose points crowd the pixels: the thinning keeps each column's box
// and its ways in and out, a thinned zigzag looks as the whole one stroked
// by cairo, and a line still too dense is stroked in pieces into one layer.
#include "figure/dense_lines.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "figure/cairo_renderer.h"

namespace tarvek::figure {
namespace {

struct ThinCase {
  std::string name;
  std::vector<Point> in;
  std::vector<Point> out;
};

std::vector<Point> column(double x, std::vector<double> ys) {
  std::vector<Point> out;
  for (double y : ys) out.push_back({x, y});
  return out;
}

std::vector<Point> operator+(std::vector<Point> a, const std::vector<Point>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ThinPixelColumns, KeepsTheEndsAndTheBoxOfLongRuns) {
  // Corners of the box round a run, in the order they are drawn.
  const auto box = [](double x0, double x1, double y0, double y1) {
    return std::vector<Point>{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  };
  const std::vector<Point> wide = {{2.2, 5}, {2.9, 1}, {2.1, 7}, {2.5, 9}, {2.6, 3}, {2.3, 4}};
  const std::vector<ThinCase> cases = {
      {"short runs stay", column(0.5, {1, 9, 2}) + column(1.5, {3, 4}), column(0.5, {1, 9, 2}) + column(1.5, {3, 4})},
      {"a long run: its ends and its box", wide, std::vector<Point>{{2.2, 5}} + box(2.1, 2.9, 1, 9) + std::vector<Point>{{2.3, 4}}},
      {"a long run on one x is one upright stroke", column(2.7, {9, 5, 3, 1, 6, 2}),
       column(2.7, {9}) + box(2.7, 2.7, 1, 9) + column(2.7, {2})},
      {"a column met again later is a new run", column(0.5, {1, 8, 2, 7}) + column(1.5, {0}) + column(0.5, {3, 9, 1}),
       column(0.5, {1}) + box(0.5, 0.5, 1, 8) + column(0.5, {7}) + column(1.5, {0}) + column(0.5, {3, 9, 1})},
      {"empty", {}, {}},
  };
  for (const ThinCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Point> got = thin_pixel_columns(c.in, 1.0, 3);
    ASSERT_EQ(got.size(), c.out.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].x, c.out[k].x) << k;
      EXPECT_EQ(got[k].y, c.out[k].y) << k;
    }
  }
}

struct Canvas {
  explicit Canvas(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {
    cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  std::vector<std::uint8_t> bytes() {
    cairo_surface_flush(surface);
    const unsigned char* d = cairo_image_surface_get_data(surface);
    return {d, d + static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                       static_cast<std::size_t>(cairo_image_surface_get_height(surface))};
  }
  cairo_surface_t* surface;
  cairo_t* cr;
};

// A noisy curve as a user's file may hold one: points in the order of their
// x, each pixel column holding hundreds of them at random heights.
std::vector<Point> zigzag(int columns, int per_column, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> y(20.0, 180.0), dx(0.0, 1.0);
  std::vector<double> xs;
  for (int c = 0; c < columns; ++c)
    for (int k = 0; k < per_column; ++k) xs.push_back(10.0 + c + dx(rng));
  std::sort(xs.begin(), xs.end());
  std::vector<Point> out;
  for (double x : xs) out.push_back({x, y(rng)});
  return out;
}

TEST(DenseLines, AThinnedZigzagLooksAsTheWholeOneStroked) {
  const std::vector<Point> points = zigzag(60, 300, 7);
  ASSERT_GT(points.size(), dense_line_segments);
  const Pen pen{{0.5, 0.0, 0.5, 1.0}, 1.4, {}};

  Canvas ours(100, 200);
  Path path;
  path.move_to(points.front());
  for (std::size_t k = 1; k < points.size(); ++k) path.line_to(points[k]);
  CairoRenderer(ours.cr).stroke(path, pen);

  Canvas whole(100, 200);  // cairo given every point, as a vector file is
  cairo_move_to(whole.cr, points.front().x, points.front().y);
  for (std::size_t k = 1; k < points.size(); ++k) cairo_line_to(whole.cr, points[k].x, points[k].y);
  cairo_set_source_rgba(whole.cr, 0.5, 0.0, 0.5, 1.0);
  cairo_set_line_width(whole.cr, 1.4);
  cairo_set_line_join(whole.cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(whole.cr);

  const std::vector<std::uint8_t> a = ours.bytes(), b = whole.bytes();
  ASSERT_EQ(a.size(), b.size());
  std::size_t differing = 0;
  double ink_a = 0.0, ink_b = 0.0;  // how much the line darkens, in byte levels
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k] != b[k]) ++differing;
    ink_a += 255 - a[k];
    ink_b += 255 - b[k];
  }
  // Only the antialiased rims of the columns' boxes may differ.
  EXPECT_LT(differing, a.size() / 40);
  EXPECT_NEAR(ink_a / ink_b, 1.0, 0.02);
}

// A pen of any width, thinner than a pixel or not: the thinned line covers
// every pixel the whole one covers, as much, and only its boxes' rims more.
TEST(DenseLines, AThinnedZigzagCoversWhatTheWholeOneCoversForAnyPen) {
  const std::vector<Point> points = zigzag(20, 300, 11);
  const auto stroked = [](const std::vector<Point>& line, double width) {
    Canvas c(50, 200);
    cairo_move_to(c.cr, line.front().x, line.front().y);
    for (std::size_t k = 1; k < line.size(); ++k) cairo_line_to(c.cr, line[k].x, line[k].y);
    cairo_set_source_rgb(c.cr, 0.0, 0.0, 0.0);
    cairo_set_line_width(c.cr, width);
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(c.cr);
    return c.bytes();
  };
  for (double width : {0.1, 0.25, 0.5, 0.75, 1.0, 1.4, 3.0}) {
    SCOPED_TRACE(width);
    const std::vector<Point> thinned = thin_pixel_columns(points, width);
    ASSERT_LT(thinned.size(), points.size() / 10);
    const std::vector<std::uint8_t> ours = stroked(thinned, width), whole = stroked(points, width);
    std::size_t lighter = 0;
    double ink_ours = 0.0, ink_whole = 0.0;
    for (std::size_t k = 0; k < ours.size(); ++k) {
      if (ours[k] > whole[k] + 8) ++lighter;
      ink_ours += 255 - ours[k];
      ink_whole += 255 - whole[k];
    }
    EXPECT_LT(lighter, ours.size() / 200) << "pixels the whole line inks more";
    EXPECT_GT(ink_ours / ink_whole, 0.98);
    EXPECT_LT(ink_ours / ink_whole, 1.1);
  }
}

TEST(DenseLines, ALineStillTooDenseIsStrokedInPiecesIntoOneLayer) {
  // Points in no order at all: thinning leaves them, so they go in pieces.
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(10.0, 90.0);
  Path path;
  path.move_to({u(rng), u(rng)});
  for (std::size_t k = 0; k < dense_line_segments + 1000; ++k) path.line_to({u(rng), u(rng)});
  Canvas c(100, 100);
  CairoRenderer(c.cr).stroke(path, Pen{{0.0, 0.0, 1.0, 0.5}, 1.0, {}});
  // The middle is covered many times over, yet painted once at half strength:
  // blue at half over white, not the line's colour piled up.
  const auto pixel = [&c](int x, int y) {
    cairo_surface_flush(c.surface);
    const unsigned char* row = cairo_image_surface_get_data(c.surface) + y * cairo_image_surface_get_stride(c.surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x];  // native-endian ARGB
  };
  const std::uint32_t mid = pixel(50, 50);
  EXPECT_NEAR((mid >> 16) & 0xff, 128, 1);  // red
  EXPECT_NEAR((mid >> 8) & 0xff, 128, 1);   // green
  EXPECT_NEAR(mid & 0xff, 255, 1);          // blue
  EXPECT_EQ(pixel(2, 2), 0xffffffffu) << "outside the points nothing is drawn";
}

// A pen thinner than a pixel in the layer: the line stays unbroken, every
// pixel it crosses inked, as the whole antialiased stroke touches them all.
TEST(DenseLines, AThinPenInTheLayerLeavesNoGaps) {
  Path path;
  path.move_to({10.3, 10.1});
  for (std::size_t k = 0; k <= dense_line_segments; ++k) path.line_to(k % 2 ? Point{10.3, 10.1} : Point{89.6, 70.4});
  Canvas c(100, 100);
  CairoRenderer(c.cr).stroke(path, Pen{{0.0, 0.0, 0.0, 1.0}, 0.25, {}});
  cairo_surface_flush(c.surface);
  const unsigned char* data = cairo_image_surface_get_data(c.surface);
  const int stride = cairo_image_surface_get_stride(c.surface);
  for (int x = 11; x < 89; ++x) {
    const double y = 10.1 + (x + 0.5 - 10.3) * (70.4 - 10.1) / (89.6 - 10.3);
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<int>(y) * stride);
    EXPECT_EQ(row[x] & 0xffffff, 0u) << "column " << x;
  }
}

}  // namespace
}  // namespace tarvek::figure
