#include "figure/dense_lines.h"

#include <algorithm>
#include <cmath>

namespace tarvek::figure {

namespace {

// Appends the run [first, last) of one column, thinned when it is long.
void put_run(const std::vector<Point>& points, std::size_t first, std::size_t last, std::size_t min_run,
             std::vector<Point>& out) {
  if (last - first <= min_run) {
    out.insert(out.end(), points.begin() + static_cast<std::ptrdiff_t>(first),
               points.begin() + static_cast<std::ptrdiff_t>(last));
    return;
  }
  double x0 = points[first].x, x1 = x0, y0 = points[first].y, y1 = y0;
  for (std::size_t k = first + 1; k < last; ++k) {
    x0 = std::min(x0, points[k].x);
    x1 = std::max(x1, points[k].x);
    y0 = std::min(y0, points[k].y);
    y1 = std::max(y1, points[k].y);
  }
  out.push_back(points[first]);
  for (Point corner : {Point{x0, y0}, Point{x0, y1}, Point{x1, y1}, Point{x1, y0}}) out.push_back(corner);
  out.push_back(points[last - 1]);
}

}  // namespace

std::vector<Point> thin_pixel_columns(const std::vector<Point>& points, std::size_t min_run) {
  std::vector<Point> out;
  out.reserve(points.size());
  std::size_t first = 0;
  for (std::size_t k = 1; k <= points.size(); ++k) {
    if (k < points.size() && std::floor(points[k].x) == std::floor(points[first].x)) continue;
    if (first < k) put_run(points, first, k, min_run, out);
    first = k;
  }
  return out;
}

}  // namespace tarvek::figure
