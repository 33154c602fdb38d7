// Segment band: the points within a distance of a segment (a stroke with
// round ends), seen one vertical line x = c at a time.
// Used by the line coverage and by the reach of a line's hull.
// Guarantees: `at(c)` is the interval of y whose points (c, y) lie within r
// of the segment, up to rounding; lo > hi when there are none.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "figure/geometry.h"

namespace tarvek::figure {

struct SegmentBand {
  SegmentBand(Point from, Point to, double radius) : a(from), b(to), r(radius) {
    if (a.x > b.x) std::swap(a, b);
    du = b.x - a.x;
    dv = b.y - a.y;
    length2 = du * du + dv * dv;
    band = du > 0.0;
    slope = band ? dv / du : 0.0;
    half = band ? r * std::sqrt(length2) / du : r;
    r2 = r * r;
  }

  // The band's middle at c, for a segment that is not upright.
  double centre(double c) const { return a.y + (c - a.x) * slope; }

  // On the line x = c the points within r form one interval: the band's
  // part, whose points project inside the segment, joined with the two end
  // discs. An upright segment's band is the end discs' stretch between them.
  std::pair<double, double> at(double c) const {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    if (band || (length2 > 0.0 && (c - a.x) * (c - a.x) <= r2)) {
      double blo = band ? centre(c) - half : -lo, bhi = band ? centre(c) + half : lo;
      if (dv != 0.0) {
        // Where the projection onto the segment reaches its start and its end.
        const double at_start = a.y - (c - a.x) * du / dv, at_end = at_start + length2 / dv;
        blo = std::max(blo, std::min(at_start, at_end));
        bhi = std::min(bhi, std::max(at_start, at_end));
      } else if ((c - a.x) * du < 0.0 || (c - a.x) * du > length2) {
        blo = 1.0, bhi = 0.0;
      }
      if (blo <= bhi) lo = blo, hi = bhi;
    }
    for (const Point& e : {a, b}) {
      const double d = c - e.x;
      if (d * d > r2) continue;
      const double s = std::sqrt(r2 - d * d);
      lo = std::min(lo, e.y - s);
      hi = std::max(hi, e.y + s);
    }
    return {lo, hi};
  }

  Point a, b;  // a.x <= b.x
  double r;
  double du = 0, dv = 0, length2 = 0, slope = 0;
  double half = 0;  // the band's half-height on a line x = c
  double r2 = 0;
  bool band = false;  // the segment is not upright, so the band has a height
};

}  // namespace tarvek::figure
