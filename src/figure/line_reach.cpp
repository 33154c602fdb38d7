#include "figure/line_reach.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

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

// The convex hull of the points, in (u, v) = (x, y) or (y, x): each point
// goes into a slice of u, and the hull of the slices' bounding boxes holds
// the points' hull. Slices follow u in order, so no sort is needed. None
// when some point lies too far out.
std::optional<std::vector<Point>> hull_of_slices(const std::vector<std::vector<Point>>& runs, bool swapped, Point origin) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  const auto uv = [&](Point p) {
    const Point q{p.x - origin.x, p.y - origin.y};
    return swapped ? Point{q.y, q.x} : q;
  };
  for (const std::vector<Point>& run : runs)
    for (const Point& p : run)
      if (std::isfinite(p.x) && std::isfinite(p.y)) {
        const Point q = uv(p);
        if (std::abs(q.x) > far_px || std::abs(q.y) > far_px) return std::nullopt;
        lo = std::min(lo, q.x);
        hi = std::max(hi, q.x);
      }
  if (!(lo <= hi)) return std::vector<Point>{};
  const double span = hi - lo;
  const std::size_t slices =
      span > 0.0 ? static_cast<std::size_t>(std::clamp(std::ceil(span * slices_per_px), 1.0,
                                                       static_cast<double>(most_slices)))
                 : 1;
  const double scale = span > 0.0 ? static_cast<double>(slices) / span : 0.0;
  std::vector<Box> boxes(slices);
  for (const std::vector<Point>& run : runs)
    for (const Point& p : run) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      const Point q = uv(p);
      // (u - lo) * scale never falls as u grows: the slices keep u's order.
      const std::size_t k = std::min(slices - 1, static_cast<std::size_t>((q.x - lo) * scale));
      Box& b = boxes[k];
      b.u0 = std::min(b.u0, q.x), b.u1 = std::max(b.u1, q.x);
      b.v0 = std::min(b.v0, q.y), b.v1 = std::max(b.v1, q.y);
    }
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
  if (swapped)
    for (Point& p : hull) std::swap(p.x, p.y);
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
  const Point origin{static_cast<double>(x0), static_cast<double>(y0)};
  const double r = radius + slack_px;
  // Slices across x are tight where the hull is flat, slices across y where
  // it is steep; the segments lie in both hulls.
  for (bool swapped : {false, true})
    if (const std::optional<std::vector<Point>> hull = hull_of_slices(runs, swapped, origin))
      narrow_to(*hull, r, width, height, reach);
  return reach;
}

}  // namespace tarvek::figure
