#include "figure/line_reach.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "figure/segment_band.h"

namespace tarvek::figure {

namespace {

// Slices of 1/64 pixel: the hull of the slices' boxes reaches at most that
// far past the points' own hull (less where the hull is flat), so the tiles
// along a curve seldom keep a pixel that can never be covered.
constexpr double slices_per_px = 64.0;
constexpr std::size_t most_slices = std::size_t{1} << 20;

// Rounding in the hull's turns and in the coverage's own band edges is far
// below this, so the reach never leaves out a covered pixel; beyond `far_px`
// from the layer the turns' rounding could exceed it, and the reach is left
// whole.
constexpr double slack_px = 1e-6;
constexpr double far_px = 1 << 20;

struct Box {
  double u0 = std::numeric_limits<double>::infinity(), u1 = -u0;
  double v0 = u0, v1 = -u0;
};

double cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Points spread over slices of u, each slice the bounding box of its points
// in (u, v): the hull of the boxes holds the points' hull. The slices follow
// u in order, so the hull needs no sort.
class Slices {
 public:
  Slices(double lo, double hi) : lo_(lo) {
    const double span = hi - lo;
    const double count = span > 0.0 ? std::clamp(std::ceil(span * slices_per_px), 1.0,
                                                 static_cast<double>(most_slices))
                                    : 1.0;
    scale_ = span > 0.0 ? count / span : 0.0;
    boxes_.resize(static_cast<std::size_t>(count));
  }
  void add(double u, double v) {
    // (u - lo) * scale never falls as u grows: the slices keep u's order.
    const std::size_t k = std::min(boxes_.size() - 1, static_cast<std::size_t>((u - lo_) * scale_));
    Box& b = boxes_[k];
    b.u0 = std::min(b.u0, u), b.u1 = std::max(b.u1, u);
    b.v0 = std::min(b.v0, v), b.v1 = std::max(b.v1, v);
  }
  // The convex hull of the boxes, in (u, v).
  std::vector<Point> hull() const;

 private:
  double lo_, scale_;
  std::vector<Box> boxes_;
};

std::vector<Point> Slices::hull() const {
  const std::vector<Box>& boxes = boxes_;
  // The boxes' corners, one lowest and one highest per distinct u, in order.
  std::vector<Point> corners;
  const auto put = [&](double u, double v0, double v1) {
    if (!corners.empty() && corners.back().x == u) {
      const double low = std::min(corners[corners.size() - 2].y, v0);
      const double high = std::max(corners.back().y, v1);
      corners[corners.size() - 2].y = low;
      corners.back().y = high;
      return;
    }
    corners.push_back({u, v0});
    corners.push_back({u, v1});
  };
  for (const Box& b : boxes) {
    if (!(b.u0 <= b.u1)) continue;
    put(b.u0, b.v0, b.v1);
    if (b.u1 != b.u0) put(b.u1, b.v0, b.v1);
  }
  // Andrew's monotone chain: the lower chain left to right, the upper back.
  std::vector<Point> hull;
  for (int pass = 0; pass < 2; ++pass) {
    const std::size_t base = hull.size();
    for (std::size_t n = 0; n < corners.size(); ++n) {
      const Point p = corners[pass == 0 ? n : corners.size() - 1 - n];
      while (hull.size() >= base + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0.0) hull.pop_back();
      hull.push_back(p);
    }
    hull.pop_back();  // each chain's last point starts the other
  }
  if (hull.empty() && !corners.empty()) hull.push_back(corners.front());
  return hull;
}

// Narrows each column's rows to those whose centres lie within r of the
// convex polygon `hull` (layer pixels): on a column the widened polygon is
// one interval, from the lowest to the highest point of its edges' bands.
void narrow_to(const std::vector<Point>& hull, double r, int width, int height, ColumnReach& reach) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> lo(static_cast<std::size_t>(width), inf), hi(static_cast<std::size_t>(width), -inf);
  for (std::size_t k = 0; k < hull.size(); ++k) {
    const SegmentBand edge(hull[k], hull[(k + 1) % hull.size()], r);
    const double from = std::max(0.0, std::ceil(edge.a.x - r - 0.5));
    const double to = std::min(width - 1.0, std::floor(edge.b.x + r - 0.5));
    for (double c = from; c <= to; ++c) {
      const auto [l, h] = edge.at(c + 0.5);
      const auto x = static_cast<std::size_t>(c);
      lo[x] = std::min(lo[x], l);
      hi[x] = std::max(hi[x], h);
    }
  }
  for (int x = 0; x < width; ++x) {
    const auto i = static_cast<std::size_t>(x);
    int first = height, last = -1;
    if (lo[i] <= hi[i]) {
      first = static_cast<int>(std::clamp(std::ceil(lo[i] - 0.5), 0.0, static_cast<double>(height)));
      last = static_cast<int>(std::clamp(std::floor(hi[i] - 0.5), -1.0, height - 1.0));
    }
    reach.first[i] = std::max(reach.first[i], first);
    reach.last[i] = std::min(reach.last[i], last);
  }
}

}  // namespace

ColumnReach line_reach(const std::vector<std::vector<Point>>& runs, double radius, int x0, int y0, int width,
                       int height) {
  ColumnReach reach;
  reach.first.assign(static_cast<std::size_t>(std::max(width, 0)), 0);
  reach.last.assign(static_cast<std::size_t>(std::max(width, 0)), height - 1);
  const double inf = std::numeric_limits<double>::infinity();
  double x_lo = inf, x_hi = -inf, y_lo = inf, y_hi = -inf;
  for (const std::vector<Point>& run : runs)
    for (const Point& p : run) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      const double x = p.x - x0, y = p.y - y0;
      if (std::abs(x) > far_px || std::abs(y) > far_px) return reach;
      x_lo = std::min(x_lo, x), x_hi = std::max(x_hi, x);
      y_lo = std::min(y_lo, y), y_hi = std::max(y_hi, y);
    }
  const double r = radius + slack_px;
  if (!(x_lo <= x_hi)) {
    narrow_to({}, r, width, height, reach);  // no point: nothing in reach
    return reach;
  }
  // Slices across x are tight where the hull is flat, slices across y where
  // it is steep; the segments lie in both hulls.
  Slices across(x_lo, x_hi), down(y_lo, y_hi);
  for (const std::vector<Point>& run : runs)
    for (const Point& p : run) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      const double x = p.x - x0, y = p.y - y0;
      across.add(x, y);
      down.add(y, x);
    }
  narrow_to(across.hull(), r, width, height, reach);
  std::vector<Point> turned = down.hull();
  for (Point& p : turned) std::swap(p.x, p.y);
  narrow_to(turned, r, width, height, reach);
  return reach;
}

}  // namespace tarvek::figure
