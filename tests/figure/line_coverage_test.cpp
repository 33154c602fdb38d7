// The coverage layer of a dense line against its definition written out: a
// pixel is covered when its centre lies within the radius of some segment,
// checked pixel by pixel against every segment.
#include "figure/line_coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "line_cases.h"

namespace tarvek::figure {
namespace {

using test_lines::distance_to_segment;
using test_lines::random_run;
using test_lines::shuffled_curve;

struct CoverageCase {
  std::string name;
  std::vector<std::vector<Point>> runs;
  double radius;
};

// `points` points going round and round the run's points.
std::vector<Point> repeated(const std::vector<Point>& run, std::size_t points) {
  std::vector<Point> out;
  for (std::size_t k = 0; k < points; ++k) out.push_back(run[k % run.size()]);
  return out;
}

// Every pixel of the layer against the distance to the nearest segment.
void expect_exact_coverage(const CoverageCase& c, int x0, int y0, int width, int height) {
  const CoverageLayer layer = line_coverage(c.runs, c.radius, x0, y0, width, height);
  // Each segment once, a run's first point as a segment of no length.
  std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> distinct;
  for (const std::vector<Point>& run : c.runs)
    for (std::size_t k = 0; k < run.size(); ++k) {
      const Point a = run[k == 0 ? 0 : k - 1], b = run[k];
      distinct.insert({{a.x, a.y}, {b.x, b.y}});
    }
  std::vector<std::pair<Point, Point>> segments;
  for (const auto& [a, b] : distinct) segments.push_back({{a.first, a.second}, {b.first, b.second}});
  ASSERT_EQ(layer.width, width);
  ASSERT_EQ(layer.height, height);
  int wrong = 0, covered = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Point centre{x0 + x + 0.5, y0 + y + 0.5};
      double nearest = INFINITY;
      for (const auto& [a, b] : segments)
        nearest = std::min(nearest, distance_to_segment(centre, a, b));
      const std::uint8_t got = layer.alpha[static_cast<std::size_t>(y * layer.stride + x)];
      // A centre on the edge itself may go either way.
      if (std::abs(nearest - c.radius) < 1e-9) continue;
      const std::uint8_t want = nearest <= c.radius ? 255 : 0;
      covered += want != 0;
      if (got != want && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << ", " << y << ": " << int(got);
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(covered, 0);
}

TEST(LineCoverage, CoversExactlyThePixelsWhoseCentresLieWithinTheRadius) {
  const std::vector<CoverageCase> cases = {
      {"a scribble that covers the layer many times over", {random_run(1, 3000, 5.0, 75.0)}, 0.7},
      {"a sparse scribble, thin", {random_run(2, 40, 0.0, 80.0)}, 0.5},
      {"a sparse scribble, wide", {random_run(3, 30, 0.0, 80.0)}, 3.2},
      {"segments reaching far outside the layer", {random_run(4, 50, -400.0, 500.0)}, 1.1},
      {"upright, flat, diagonal, a point and a point repeated",
       {{{10.5, 3}, {10.5, 60}}, {{2, 20.25}, {70, 20.25}}, {{5, 5}, {60, 60}}, {{40.3, 70.2}},
        {{50, 50}, {50, 50}, {50, 50}}},
       1.5},
      {"several runs, some in no pixel", {random_run(5, 20, 0.0, 80.0), random_run(6, 20, 100.0, 200.0)}, 0.9},
      {"the chords of a curve, its points in no order", {shuffled_curve(10, 3000, 6.0, 5.0, 62.0, 58.0)}, 0.67},
      {"a line long enough to share the work between threads", {repeated(random_run(9, 25, 0.0, 80.0), 300'000)},
       1.2},
  };
  for (const CoverageCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_exact_coverage(c, 3, 4, 71, 66);
  }
  // Layers of 64 groups of 32 pixels one way (the last group's bit the last
  // of its mask) and of more than 64 (no masks): a scribble, and a zigzag
  // along the far end that runs across the long side.
  for (const auto& [width, height] : {std::pair{40, 2048}, std::pair{2048, 40}, std::pair{2090, 40}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    std::vector<Point> scribble = random_run(11, 400, 0.0, 1.0), zigzag;
    for (Point& p : scribble) p = {p.x * width, p.y * height};
    const bool tall = height > width;
    for (int k = 0; k < 12; ++k) {
      const double along = (tall ? height : width) - 30.0 + 2.5 * k, across = k % 2 ? 35.0 : 3.0;
      zigzag.push_back(tall ? Point{across, along} : Point{along, across});
    }
    expect_exact_coverage({"a scribble and a zigzag", {scribble, zigzag}, 1.3}, 0, 0, width, height);
  }
}

TEST(LineCoverage, ReportsEverySegmentDone) {
  // Long enough to be shared with a helper thread, whose part counts too.
  const std::vector<std::vector<Point>> runs = {random_run(7, 300000, 0.0, 50.0), random_run(8, 10, 0.0, 50.0)};
  std::int64_t done = 0;
  int reports = 0;
  line_coverage(runs, 1.0, 0, 0, 50, 50, [&](std::int64_t n) {
    done += n;
    ++reports;
  });
  EXPECT_EQ(done, 300010);
  EXPECT_GE(reports, 2) << "a long line reports on its way";
}

}  // namespace
}  // namespace tarvek::figure
