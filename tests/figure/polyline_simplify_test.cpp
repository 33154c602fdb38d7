// Line simplification against a deliberately naive check: every point left
// out lies within the tolerance of the segment drawn in its place.
#include "figure/polyline_simplify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tarvek::figure {
namespace {

constexpr double tolerance = 0.02;

double distance_to_segment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t = len2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Walks the input along the kept points (which are input points, in order)
// and measures how far each left-out point lies from its segment.
void check(const std::vector<Point>& in, const std::vector<Point>& kept) {
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept.front().x, in.front().x);
  EXPECT_EQ(kept.front().y, in.front().y);
  if (in.size() > 1) {
    EXPECT_LE(std::hypot(kept.back().x - in.back().x, kept.back().y - in.back().y), 1.0 / 256);
  }
  std::size_t k = 0, since = 0;
  Point counted = in.front();  // the last point not passed over as indistinct
  for (std::size_t i = 1; i < in.size(); ++i) {
    if (k + 1 < kept.size() && in[i].x == kept[k + 1].x && in[i].y == kept[k + 1].y) {
      ++k;
      since = 0;
      counted = in[i];
      continue;
    }
    if (k + 1 == kept.size()) {
      EXPECT_LE(std::hypot(in[i].x - kept[k].x, in[i].y - kept[k].y), 1.0 / 256);
      continue;
    }
    if (std::hypot(in[i].x - counted.x, in[i].y - counted.y) >= 1.0 / 256) {
      counted = in[i];
      EXPECT_LE(++since, 64u) << "point " << i;
    }
    // Within the tolerance, or within cairo's resolution of a point that is.
    EXPECT_LE(distance_to_segment(in[i], kept[k], kept[k + 1]), tolerance + 1.0 / 256) << "point " << i;
  }
}

TEST(PolylineSimplify, EveryPointLeftOutLiesWithinTheToleranceOfItsSegment) {
  std::mt19937_64 bits(5);
  std::uniform_real_distribution<double> jitter(-0.05, 0.05);
  struct Case {
    const char* proves;
    std::function<Point(double)> at;  // t from 0 to 1
    int points;
  };
  const Case cases[] = {
      {"a critical ellipse", [](double t) { return Point{40 + 500 * t, 560 - 500 * std::pow(t, 0.3)}; }, 1001},
      {"a sine wave", [](double t) { return Point{40 + 500 * t, 300 + 100 * std::sin(t * 40)}; }, 20000},
      {"a dense staircase", [](double t) {
         const double x = std::floor(t * 200000) / 200000;
         return Point{40 + 500 * x, 560 - 500 * std::sqrt(t)};
       }, 200000},
      {"noise around a line", [&](double t) { return Point{40 + 500 * t + jitter(bits), 300 + jitter(bits)}; }, 50000},
      {"a line that turns back", [](double t) { return Point{300 + 200 * std::cos(t * 9), 300 + 0.01 * t}; }, 30000},
      {"one point again and again", [](double) { return Point{10, 10}; }, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proves);
    std::vector<Point> in;
    for (int k = 0; k < c.points; ++k) in.push_back(c.at(static_cast<double>(k) / (c.points - 1)));
    const std::vector<Point> kept = simplify_polyline(in, tolerance);
    check(in, kept);
    if (std::string(c.proves) == "a dense staircase") {
      EXPECT_LT(kept.size(), in.size() / 50);
    }
  }
}

TEST(PolylineSimplify, ShortLines) {
  EXPECT_TRUE(simplify_polyline({}, tolerance).empty());
  EXPECT_EQ(simplify_polyline({{1, 2}}, tolerance).size(), 1u);
  const auto two = simplify_polyline({{1, 2}, {5, 6}}, tolerance);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].x, 5);
  // A corner stays.
  EXPECT_EQ(simplify_polyline({{0, 0}, {10, 0}, {10, 10}}, tolerance).size(), 3u);
}

}  // namespace
}  // namespace tarvek::figure
