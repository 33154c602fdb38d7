// Polyline simplification: the points of a stroked line that no pixel can
// show are left out, so a curve of a million points strokes as what is seen.
// Used by the figure drawing for every line.
// Guarantees: kept points stay in order, starting with the first; every point
// left out lies within `tolerance` of the segment between the kept points
// around it, or within 1/256 pixel (cairo's resolution) of a point that does,
// the last one included; at most 64 points further apart than that lie
// between two kept points; one pass.
#pragma once

#include <vector>

#include "figure/geometry.h"

namespace tarvek::figure {

// Takes the points one at a time, so a long line is never held twice.
class PolylineSimplifier {
 public:
  explicit PolylineSimplifier(double tolerance) : tolerance_(tolerance) {}
  // Appends to `kept` each point as it becomes certain.
  void add(Point p, std::vector<Point>& kept);
  // Appends the last point, if any; the simplifier then starts afresh.
  void finish(std::vector<Point>& kept);

 private:
  double tolerance_;
  std::size_t count_ = 0;   // points added
  std::size_t merged_ = 0;  // points since the segment's start
  Point start_, last_;
  bool bounded_ = false;    // the wedge below holds
  Point lo_, hi_;
  double reach2_ = 0.0;  // squared
};

std::vector<Point> simplify_polyline(const std::vector<Point>& points, double tolerance);

}  // namespace tarvek::figure
