#include "figure/dense_lines.h"

#include <algorithm>
#include <cmath>

namespace tarvek::figure {

namespace {

// Appends the run [first, last) of one column, thinned when it is long.
void put_run(const std::vector<Point>& points, std::size_t first, std::size_t last, double pen_px,
             std::size_t min_run, std::vector<Point>& out) {
  const auto keep = [&] {
    out.insert(out.end(), points.begin() + static_cast<std::ptrdiff_t>(first),
               points.begin() + static_cast<std::ptrdiff_t>(last));
  };
  if (last - first <= min_run) return keep();
  double x0 = points[first].x, x1 = x0, y0 = points[first].y, y1 = y0;
  for (std::size_t k = first + 1; k < last; ++k) {
    x0 = std::min(x0, points[k].x);
    x1 = std::max(x1, points[k].x);
    y0 = std::min(y0, points[k].y);
    y1 = std::max(y1, points[k].y);
  }
  // A pen narrower than the box leaves its middle bare between the upright
  // sides: strokes across it, a pen's width apart, fill it.
  const double inner = pen_px > 0.0 && pen_px < x1 - x0 ? std::ceil((x1 - x0) / pen_px) - 1.0 : 0.0;
  if (inner > 0.0 && 6.0 + 2.0 * inner > static_cast<double>(last - first)) return keep();
  out.push_back(points[first]);
  for (Point corner : {Point{x0, y0}, Point{x0, y1}, Point{x1, y1}, Point{x1, y0}}) out.push_back(corner);
  for (int k = 1; k <= static_cast<int>(inner); ++k) {
    const double x = x1 - k * pen_px;
    const bool up = k % 2 == 1;  // from the bottom edge, where the corners left the pen
    out.push_back({x, up ? y0 : y1});
    out.push_back({x, up ? y1 : y0});
  }
  out.push_back(points[last - 1]);
}

}  // namespace

bool has_crowded_column(const std::vector<Point>& points, std::size_t min_run) {
  std::size_t first = 0;
  for (std::size_t k = 1; k <= points.size(); ++k) {
    if (k < points.size() && std::floor(points[k].x) == std::floor(points[first].x)) continue;
    if (k - first > min_run) return true;
    first = k;
  }
  return false;
}

std::vector<Point> thin_pixel_columns(const std::vector<Point>& points, double pen_px, std::size_t min_run) {
  std::vector<Point> out;
  out.reserve(points.size());
  std::size_t first = 0;
  for (std::size_t k = 1; k <= points.size(); ++k) {
    if (k < points.size() && std::floor(points[k].x) == std::floor(points[first].x)) continue;
    if (first < k) put_run(points, first, k, pen_px, min_run, out);
    first = k;
  }
  return out;
}

}  // namespace tarvek::figure
