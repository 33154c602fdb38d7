#include "figure/polyline_simplify.h"

#include <cmath>

namespace tarvek::figure {

namespace {

// At most this many points are merged into one segment. Any tolerance moves
// an antialiased edge across the rasteriser's sub-scanlines somewhere, so
// ordinary lines keep the vertices they always had; a dense curve of a
// million points still strokes as one segment per 64 points.
constexpr std::size_t most_merged = 64;

// A point this close to the last one (device pixels) is the same point to
// cairo, whose coordinates are 24.8 fixed point: it is passed over.
constexpr double indistinct_px = 1.0 / 256;

double cross(Point u, Point v) { return u.x * v.y - u.y * v.x; }
double dot(Point u, Point v) { return u.x * v.x + u.y * v.y; }

}  // namespace

// The wedge from lo_ counter-clockwise to hi_ (unit vectors, less than a half
// turn apart) holds the directions from start_ along which a ray passes
// within the tolerance of every point merged so far; reach2_ is the squared
// distance of the farthest of them from start_. Sleeve fitting after Zhao
// and Saalfeld, "Linear-time sleeve-fitting polyline simplification
// algorithms" (AutoCarto 13, 1997).
void PolylineSimplifier::add(Point p, std::vector<Point>& kept) {
  if (count_++ == 0) {
    kept.push_back(p);
    start_ = last_ = p;
    merged_ = 0;
    bounded_ = false;
    reach2_ = 0.0;
    return;
  }
  const double mx = p.x - last_.x, my = p.y - last_.y;
  if (mx * mx + my * my < indistinct_px * indistinct_px) return;
  Point d{p.x - start_.x, p.y - start_.y};
  double length2 = d.x * d.x + d.y * d.y;
  // The segment from the start to p passes within the tolerance of every
  // merged point when its direction lies in the wedge and no merged point
  // lies farther from the start than p.
  const bool can_end =
      length2 >= reach2_ && (!bounded_ || (cross(lo_, d) >= 0.0 && cross(d, hi_) >= 0.0));
  if (!can_end || merged_ >= most_merged) {
    // The segment ends at the previous point, which starts the next one.
    kept.push_back(last_);
    start_ = last_;
    merged_ = 0;
    bounded_ = false;
    reach2_ = 0.0;
    d = {p.x - start_.x, p.y - start_.y};
    length2 = d.x * d.x + d.y * d.y;
  }
  ++merged_;
  last_ = p;
  if (length2 > reach2_) reach2_ = length2;
  const double tolerance2 = tolerance_ * tolerance_;
  if (length2 <= tolerance2) return;  // within the tolerance of every ray from the start
  // A ray along unit v passes within the tolerance of p when v . d > 0 and
  // |v x d| <= the tolerance. When both bounds do, so does the whole wedge,
  // which holds d: nothing to narrow (most points of a dense curve).
  auto passes = [&](Point v) { return dot(v, d) > 0.0 && std::abs(cross(v, d)) <= tolerance_; };
  if (bounded_ && passes(lo_) && passes(hi_)) return;
  // Narrow the wedge to the rays that pass within the tolerance of p.
  const double length = std::sqrt(length2);
  const Point u{d.x / length, d.y / length};
  const double s = tolerance_ / length, c = std::sqrt(1.0 - s * s);
  const Point cone_lo{u.x * c + u.y * s, u.y * c - u.x * s};  // u turned clockwise
  const Point cone_hi{u.x * c - u.y * s, u.y * c + u.x * s};  // and counter-clockwise
  if (!bounded_) {
    lo_ = cone_lo;
    hi_ = cone_hi;
    bounded_ = true;
    return;
  }
  // Both wedges hold u, so each bound is less than a half turn from u.
  if (cross(lo_, cone_lo) > 0.0) lo_ = cone_lo;
  if (cross(cone_hi, hi_) > 0.0) hi_ = cone_hi;
}

void PolylineSimplifier::finish(std::vector<Point>& kept) {
  if (count_ > 1) kept.push_back(last_);
  count_ = 0;
}

std::vector<Point> simplify_polyline(const std::vector<Point>& points, double tolerance) {
  std::vector<Point> kept;
  PolylineSimplifier simplifier(tolerance);
  for (const Point& p : points) simplifier.add(p, kept);
  simplifier.finish(kept);
  return kept;
}

}  // namespace tarvek::figure
