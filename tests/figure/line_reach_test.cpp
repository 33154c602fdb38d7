// The reach of a line against the distance to every segment written out: no
// pixel a segment covers may lie outside it, and beside a curve it should
// leave out what no segment can cover, or the coverage gains nothing.
#include "figure/line_reach.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "line_cases.h"

namespace tarvek::figure {
namespace {

using test_lines::distance_to_segment;
using test_lines::random_run;
using test_lines::shuffled_curve;

// Distance from p to the nearest segment between neighbours of the runs
// (a run's lone point counts as a segment of no length).
double distance_to_line(Point p, const std::vector<std::vector<Point>>& runs) {
  double nearest = INFINITY;
  for (const std::vector<Point>& run : runs)
    for (std::size_t k = 0; k < run.size(); ++k) {
      const Point a = run[k == 0 ? 0 : k - 1], b = run[k];
      if (std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y))
        nearest = std::min(nearest, distance_to_segment(p, a, b));
    }
  return nearest;
}

struct ReachCase {
  std::string name;
  std::vector<std::vector<Point>> runs;
  double radius;
};

TEST(LineReach, HoldsEveryPixelASegmentCovers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<ReachCase> cases = {
      {"the chords of a curve", {shuffled_curve(1, 400, 6.0, 5.0, 60.0, 55.0)}, 0.67},
      {"a wide pen", {shuffled_curve(2, 50, 10.0, 10.0, 40.0, 50.0)}, 4.5},
      {"a scribble", {random_run(3, 60, 0.0, 80.0)}, 0.5},
      {"one point", {{{30.2, 40.7}}}, 1.5},
      {"points on one upright line", {{{20.5, 10}, {20.5, 60}, {20.5, 30}}}, 0.8},
      {"points on one level line", {{{5, 33.5}, {70, 33.5}, {40, 33.5}}}, 0.8},
      {"runs broken by a point that is not a number",
       {{{5, 5}, {50, 12}, {nan, 3}, {60, 60}, {10, 50}}, {{70, 2}}},
       1.1},
      {"segments reaching far outside the layer", {random_run(4, 30, -300.0, 400.0)}, 1.0},
  };
  constexpr int x0 = 3, y0 = 4, width = 71, height = 66;
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ColumnReach reach = line_reach(c.runs, c.radius, x0, y0, width, height);
    ASSERT_EQ(reach.first.size(), static_cast<std::size_t>(width));
    ASSERT_EQ(reach.last.size(), static_cast<std::size_t>(width));
    int wrong = 0, covered = 0;
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y) {
        const double d = distance_to_line({x0 + x + 0.5, y0 + y + 0.5}, c.runs);
        if (d > c.radius) continue;
        ++covered;
        const bool inside = y >= reach.first[static_cast<std::size_t>(x)] && y <= reach.last[static_cast<std::size_t>(x)];
        if (!inside && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << ", " << y << " left out";
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(covered, 0);
  }
}

// Beside the curve and below the straight line between its ends, where the
// chords of a curve in no order cannot go, the reach leaves nearly all out:
// it stays within a sliver of a pixel of the curve's hull widened by the pen.
TEST(LineReach, LeavesOutWhatLiesBeyondTheHull) {
  constexpr double r = 0.67;
  const std::vector<Point> curve = shuffled_curve(5, 5000, 6.0, 5.0, 60.0, 55.0);
  std::vector<Point> hull_edge = curve;  // the curve in order is its own hull's edge
  std::sort(hull_edge.begin(), hull_edge.end(), [](Point a, Point b) { return a.x < b.x; });
  hull_edge.push_back(hull_edge.front());  // and the straight line back
  constexpr int x0 = 3, y0 = 4, width = 71, height = 66;
  const ColumnReach reach = line_reach({curve}, r, x0, y0, width, height);
  int far_but_reached = 0, far = 0;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) {
      const Point centre{x0 + x + 0.5, y0 + y + 0.5};
      // Inside the hull the distance to its edge says nothing: skip those.
      const double d = distance_to_line(centre, {hull_edge});
      const double across = (centre.y - (5.0 + 55.0)) * 60.0 + (centre.x - 6.0) * 55.0;  // > 0 below the chord
      const double beside_curve =
          std::pow((centre.x - 66.0) / 60.0, 2) + std::pow((centre.y - 60.0) / 55.0, 2);  // > 1 beyond the arc
      if (d <= r + 0.05 || (across <= 0.0 && beside_curve <= 1.0)) continue;
      ++far;
      far_but_reached += y >= reach.first[static_cast<std::size_t>(x)] && y <= reach.last[static_cast<std::size_t>(x)];
    }
  EXPECT_GT(far, 1000);
  EXPECT_EQ(far_but_reached, 0);
}

TEST(LineReach, PointsTooFarOutLeaveEveryPixelInReach) {
  const ColumnReach reach = line_reach({{{10, 10}, {1e12, 20}}}, 1.0, 0, 0, 30, 20);
  for (std::size_t x = 0; x < 30; ++x) {
    EXPECT_EQ(reach.first[x], 0);
    EXPECT_EQ(reach.last[x], 19);
  }
}

}  // namespace
}  // namespace tarvek::figure
