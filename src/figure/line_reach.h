// Line reach: the pixels a line's segments can cover at most, worked out
// from the convex hull of its points widened by the pen.
// Used by line_coverage, so that tiles beside a curve, which no segment
// fills, can count as covered whole.
// Guarantees: for each pixel column, an interval of rows holding every pixel
// whose centre lies within `radius` of a segment between any two of the
// points (so the points' order does not matter); one pass over the points,
// then work that grows with the layer's size, not with the points.
#pragma once

#include <vector>

#include "figure/geometry.h"

namespace tarvek::figure {

// Rows first[x] to last[x] of column x, in layer pixels; none when last < first.
struct ColumnReach {
  std::vector<int> first, last;
};

// `runs` in device pixels; the layer starts at (x0, y0). Points that are not
// finite are left out.
ColumnReach line_reach(const std::vector<std::vector<Point>>& runs, double radius, int x0, int y0, int width,
                       int height);

}  // namespace tarvek::figure
