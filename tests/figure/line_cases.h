// Lines for the tests of dense-line drawing, and the distance to a segment
// written out, which those tests check every pixel against.
// Used by line_coverage_test and line_reach_test.
// Guarantees: the same points for the same seed.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "figure/geometry.h"

namespace tarvek::figure::test_lines {

inline double distance_to_segment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// `points` points, both coordinates uniform in [lo, hi).
inline std::vector<Point> random_run(unsigned seed, int points, double lo, double hi) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(lo, hi);
  std::vector<Point> run;
  for (int k = 0; k < points; ++k) run.push_back({u(rng), u(rng)});
  return run;
}

// Points on a quarter of an ellipse from the lower left to the upper right
// corner of the box (device pixels, y down), as an ROC curve climbs, in a
// random order: drawn in that order, a scribble of chords.
inline std::vector<Point> shuffled_curve(unsigned seed, int points, double x0, double y0, double w, double h) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<Point> run;
  for (int k = 0; k < points; ++k) {
    const double t = u(rng) * std::numbers::pi / 2;
    run.push_back({x0 + w * (1 - std::cos(t)), y0 + h - h * std::sin(t)});
  }
  return run;
}

}  // namespace tarvek::figure::test_lines
