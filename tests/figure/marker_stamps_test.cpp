// Markers drawn by stamps: the pixels of each marker's own circle, combined
// by the largest coverage, whatever the number, order, repetition or clipping
// of the markers; and what a million markers hand to a renderer.
#include "figure/marker_stamps.h"

#include <gtest/gtest.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "figure/cairo_renderer.h"
#include "figure/draw.h"
#include "figure/layout.h"
#include "figure/raster.h"
#include "figure/renderer.h"
#include "figure/save.h"

namespace tarvek::figure {
namespace {

// The marker diameter of the ROC figures' data curve: 4 points at 100 dpi.
constexpr double radius = 4.0 * 100.0 / 72.0 / 2.0;

// Deliberately naive: every marker filled by cairo on a surface of its own
// at its grid position, the coverages combined by their maximum. The surface
// reaches past the layer on every side, so that no marker is cut by the edge
// of a surface (cairo's own clipping there shifts a border pixel by a level).
std::vector<std::uint8_t> each_marker_alone(const std::vector<Point>& centres, double r, int x0, int y0, int w,
                                            int h, int stride) {
  const int pad = static_cast<int>(std::ceil(r)) + 2;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
  for (const Point& c : centres) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w + 2 * pad, h + 2 * pad);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    const Point p = snap_to_marker_grid(c);
    cairo_new_sub_path(cr);
    cairo_arc(cr, p.x - x0 + pad, p.y - y0 + pad, r, 0.0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int s_stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t& o = out[static_cast<std::size_t>(y * stride + x)];
        o = std::max(o, data[(y + pad) * s_stride + x + pad]);
      }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  return out;
}

TEST(MarkerStamps, EqualEachMarkerDrawnAloneAndCombined) {
  std::mt19937_64 bits(3);
  std::uniform_real_distribution<double> along(-8.0, 130.0);
  // First, the one grid position whose key is the same bits as an empty slot of the recent positions.
  std::vector<Point> centres = {{-1.0 / marker_grid, -1.0 / marker_grid}};
  for (int k = 0; k < 400; ++k) centres.push_back({along(bits), along(bits) * 0.8});
  // Repeats, neighbours on one grid position, and marks far off the layer.
  for (int k = 0; k < 50; ++k) centres.push_back(centres[static_cast<std::size_t>(k)]);
  for (int k = 0; k < 50; ++k) centres.push_back({centres[static_cast<std::size_t>(k)].x + 0.004, centres[static_cast<std::size_t>(k)].y});
  centres.push_back({1e12, 5.0});
  centres.push_back({-3e9, -7e9});
  centres.push_back({NAN, 5.0});
  struct Case {
    const char* proves;
    double r;
    int x0, y0, w, h;
  };
  const Case cases[] = {
      {"the data curve's markers, markers cut at every edge", radius, 10, 20, 100, 70},
      {"a layer at the origin", radius, 0, 0, 128, 100},
      {"markers of one pixel", 0.6, 10, 20, 100, 70},
      {"large markers", 12.5, 10, 20, 100, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proves);
    const CoverageLayer layer = marker_coverage(centres, c.r, c.x0, c.y0, c.w, c.h);
    ASSERT_EQ(layer.width, c.w);
    ASSERT_EQ(layer.height, c.h);
    std::vector<Point> finite;
    for (const Point& p : centres)
      if (std::isfinite(p.x) && std::abs(p.x) < 1e6 && std::abs(p.y) < 1e6) finite.push_back(p);
    EXPECT_TRUE(layer.alpha == each_marker_alone(finite, c.r, c.x0, c.y0, c.w, c.h, layer.stride))
        << "the stamps differ from the markers drawn one by one";
  }
}

// A marker on its own looks as cairo's filled circle there: its coverage is
// the same (above); painted through its layer instead of filled, an edge
// pixel may round one level apart.
TEST(MarkerStamps, ALoneMarkerIsTheFilledCircle) {
  for (Point c : {Point{50.0, 40.0}, Point{50.5, 40.25}, Point{17.03125, 63.96875}}) {
    auto draw = [&](bool stamped) {
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 80);
      cairo_t* cr = cairo_create(s);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      if (stamped) {
        CairoRenderer r(cr);
        r.markers({std::span<const Point>(&c, 1), radius, colors::purple, {0, 0, 100, 80}});
      } else {
        cairo_set_source_rgb(cr, colors::purple.r, colors::purple.g, colors::purple.b);
        cairo_new_sub_path(cr);
        cairo_arc(cr, c.x, c.y, radius, 0.0, 2 * std::numbers::pi);
        cairo_close_path(cr);
        cairo_fill(cr);
      }
      cairo_surface_flush(s);
      const auto* data = cairo_image_surface_get_data(s);
      std::vector<unsigned char> out(data, data + cairo_image_surface_get_stride(s) * 80);
      cairo_destroy(cr);
      cairo_surface_destroy(s);
      return out;
    };
    const auto stamped = draw(true), filled = draw(false);
    int worst = 0;
    for (std::size_t k = 0; k < stamped.size(); ++k) worst = std::max(worst, std::abs(int{stamped[k]} - int{filled[k]}));
    EXPECT_LE(worst, 1) << c.x << ", " << c.y;
  }
}

// Counts what reaches a renderer's core.
class CountingRenderer : public Renderer {
 public:
  std::size_t circles = 0, line_points = 0;
  void fill(const Path& path, const Color&) override {
    for (const auto& e : path.elements()) circles += e.op == Path::Op::circle;
  }
  void stroke(const Path& path, const Pen&) override { line_points += path.elements().size(); }
  void text(const TextRun&) override {}
  void image(const Raster&, const Rect&, bool) override {}
  void push_clip(const Path&) override {}
  void pop_clip() override {}
};

// A dense ROC curve of `n` points from (0, 0) to (1, 1) with markers.
Figure dense_curve_figure(int n) {
  Figure f;
  f.width_in = 6.0;
  f.height_in = 6.0;
  f.plot.x.limits = {0.0, 1.0};
  f.plot.y.limits = {0.0, 1.0};
  Polyline curve;
  for (int k = 0; k < n; ++k) {
    const double t = static_cast<double>(k) / (n - 1);
    curve.x.push_back(t);
    curve.y.push_back(std::sqrt(t) * (k % 2 ? 1.0 : 0.999999));
  }
  curve.stroke = {colors::purple, 1.0, LineStyle::solid};
  curve.marker_size_pt = 4.0;
  f.plot.artists.push_back(std::move(curve));
  return f;
}

// A million points of a curve reach the renderer as the positions and line
// points a screen can tell apart, not as a million circles.
TEST(MarkerStamps, AMillionMarkersReachTheRendererOncePerPosition) {
  const Figure f = dense_curve_figure(1'000'000);
  const Layout layout = compute_layout(f, 600, 600, {f.plot.x.limits, f.plot.y.limits});
  CountingRenderer r;
  draw_figure(f, layout, r);
  // The curve is about 900 pixels long: one circle per 1/32 pixel of it at most.
  EXPECT_LT(r.circles, 60'000u);
  EXPECT_GT(r.circles, 1'000u);
  EXPECT_LT(r.line_points, 1'000'000u / 64 + 1000);
}

// Saved as vector files the same figure stays valid and holds each position
// once: a file of the size of a few thousand circles, not of a million.
TEST(MarkerStamps, VectorFilesOfAMillionMarkersStaySmall) {
  const Figure f = dense_curve_figure(1'000'000);
  const auto folder = std::filesystem::temp_directory_path() / ("tarvek-markers-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const char* ext : {"pdf", "svg", "pgf"}) {
    SCOPED_TRACE(ext);
    const auto path = folder / (std::string("dense.") + ext);
    save(f, path);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_LT(bytes.size(), 8'000'000u);
    const std::string tail = bytes.substr(bytes.size() - std::min<std::size_t>(bytes.size(), 64));
    const char* end = std::string(ext) == "pdf" ? "%%EOF" : std::string(ext) == "svg" ? "</svg>" : "\\end{pgfpicture}";
    EXPECT_NE(tail.find(end), std::string::npos) << "not a whole file";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tarvek::figure
