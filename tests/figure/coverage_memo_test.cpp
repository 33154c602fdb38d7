// The coverage memo gives back a layer only for the very inputs it was made
// from: one bit of one point, the radius or the layer's place differing
// makes it again.
#include "figure/coverage_memo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvek::figure {
namespace {

// The width serves as a serial number, so a test can tell from a returned layer which call of the
// maker produced it.
CoverageLayer layer_numbered(int n) {
  CoverageLayer layer;
  layer.width = n;
  return layer;
}

TEST(CoverageMemo, TakesTheLayerOnlyForTheSameBits) {
  CoverageMemo<std::vector<std::vector<Point>>> memo;
  int made = 0;
  // The count goes up before it is used, so the first layer has width 1, and a width that comes
  // back again shows that the memo did not call make.
  const auto make = [&] { return layer_numbered(++made); };
  const std::vector<std::vector<Point>> runs = {{{1, 2}, {3, 4}}, {{5, 6}}};
  const CoverageFrame frame{0.5, 1, 2, 30, 40};
  EXPECT_EQ(memo.get(runs, frame, make).width, 1);
  EXPECT_EQ(memo.get(runs, frame, make).width, 1) << "the same inputs: the same layer, not made again";

  std::vector<std::vector<Point>> nudged = runs;
  // The next double above 6 differs from it in the last bit, so a comparison with a tolerance
  // would return the kept layer.
  nudged[1][0].y = std::nextafter(6.0, 7.0);
  EXPECT_EQ(memo.get(nudged, frame, make).width, 2);
  EXPECT_EQ(memo.get(runs, frame, make).width, 3) << "only the last inputs are kept";

  struct Change {
    const char* what;
    CoverageFrame frame;
  };
  const Change changes[] = {{"radius", {0.75, 1, 2, 30, 40}}, {"left", {0.5, 0, 2, 30, 40}},
                            {"top", {0.5, 1, 3, 30, 40}},     {"width", {0.5, 1, 2, 31, 40}},
                            {"height", {0.5, 1, 2, 30, 41}}};
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // Counting from made keeps each case independent of its place in the list: made is 3 before
    // the first change and 8 after the fifth.
    const int before = made;
    EXPECT_EQ(memo.get(runs, c.frame, make).width, before + 1);
  }
  const std::vector<std::vector<Point>> split = {{{1, 2}}, {{3, 4}, {5, 6}}};  // the same points, other runs
  // Uses the frame of the last change, which the memo still holds, so only the grouping of the
  // points differs. Eight layers exist by now, hence 9.
  EXPECT_EQ(memo.get(split, changes[4].frame, make).width, 9);
}

TEST(CoverageMemo, MarkersToo) {
  CoverageMemo<std::vector<Point>> memo;
  int made = 0;
  const auto make = [&] { return layer_numbered(++made); };
  const CoverageFrame frame{2.5, 0, 0, 10, 10};
  using Centres = std::vector<Point>;
  EXPECT_EQ(memo.get(Centres{{1, 1}, {2, 2}}, frame, make).width, 1);
  EXPECT_EQ(memo.get(Centres{{1, 1}, {2, 2}}, frame, make).width, 1);
  // The shorter list is a prefix of the kept one, so its length must be compared as well as its
  // points.
  EXPECT_EQ(memo.get(Centres{{1, 1}}, frame, make).width, 2);
  // An empty list is a key like any other: it is made once, as layer 3, and then found.
  EXPECT_EQ(memo.get(Centres{}, frame, make).width, 3);
  EXPECT_EQ(memo.get(Centres{}, frame, make).width, 3);
}

}  // namespace
}  // namespace tarvek::figure
