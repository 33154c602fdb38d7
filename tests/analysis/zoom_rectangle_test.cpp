/*
 * Checks zoom_rectangle, which turns the press and release points of a mouse drag, in pixels, into
 * data limits through the plot's DataTransform. Drags are cut to the plot area and may run in any
 * direction, and those too small in either direction yield no view.
 */
#include "analysis/zoom_rectangle.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarvek::analysis {
namespace {

using figure::DataTransform;
using figure::Point;
using figure::ViewLimits;

TEST(ZoomRectangle, ViewOfTheDraggedRectangleOrNothingForAClick) {
  // A 400 x 400 pixel plot area at (100, 50).
  const DataTransform full({0.0, 1.0}, {0.0, 1.0}, {100, 50, 400, 400});
  // The same pixel area showing part of the data: its centre (300, 250) is x = 0.3, y = 0.7.
  const DataTransform zoomed({0.2, 0.4}, {0.5, 0.9}, {100, 50, 400, 400});
  struct Case {
    const char* name;
    const DataTransform& transform;
    Point press, release;
    std::optional<ViewLimits> view;
  };
  // Pixel y grows downwards and data y upwards. Press (200, 150) gives x = 100/400 = 0.25 and y =
  // 1 - 100/400 = 0.75. Five pixels in both directions are enough, four in either are not. The
  // drag left of the plot has no width once cut to the edge.
  const Case cases[] = {
      {"down and right", full, {200, 150}, {300, 350}, ViewLimits{{0.25, 0.5}, {0.25, 0.75}}},
      {"up and left gives the same ascending view", full, {300, 350}, {200, 150},
       ViewLimits{{0.25, 0.5}, {0.25, 0.75}}},
      {"a release outside stops at the plot's edges", full, {200, 150}, {700, 900},
       ViewLimits{{0.25, 1.0}, {0.0, 0.75}}},
      {"a press outside starts at the plot's edges", full, {0, 0}, {300, 350}, ViewLimits{{0.0, 0.5}, {0.25, 1.0}}},
      {"exactly the threshold zooms", full, {200, 150}, {205, 155}, ViewLimits{{0.25, 0.2625}, {0.7375, 0.75}}},
      {"a click does nothing", full, {200, 150}, {202, 153}, std::nullopt},
      {"a flat drag does nothing", full, {200, 150}, {400, 154}, std::nullopt},
      {"a narrow drag does nothing", full, {200, 150}, {204, 400}, std::nullopt},
      {"a drag wholly left of the plot does nothing", full, {10, 100}, {90, 300}, std::nullopt},
      {"within a zoomed view", zoomed, {100, 450}, {500, 50}, ViewLimits{{0.2, 0.4}, {0.5, 0.9}}},
      {"within a zoomed view, a part", zoomed, {300, 250}, {500, 450}, ViewLimits{{0.3, 0.4}, {0.5, 0.7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ViewLimits> got = zoom_rectangle(c.transform, c.press, c.release);
    // Stops the test on a mismatch, so that below both optionals are either filled or empty.
    ASSERT_EQ(got.has_value(), c.view.has_value());
    if (!got) continue;
    EXPECT_DOUBLE_EQ(got->x.lo, c.view->x.lo);
    EXPECT_DOUBLE_EQ(got->x.hi, c.view->x.hi);
    EXPECT_DOUBLE_EQ(got->y.lo, c.view->y.lo);
    EXPECT_DOUBLE_EQ(got->y.hi, c.view->y.hi);
  }
}

}  // namespace
}  // namespace tarvek::analysis
