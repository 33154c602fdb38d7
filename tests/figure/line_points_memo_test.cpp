// The line points memo gives back a line's device points only for the very
// line and transform they were made from: the own points bit for bit, the
// shared ones by their owner and place; and a figure drawn from remembered
// points has the pixels of one drawn afresh.
#include "figure/line_points_memo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "figure/raster.h"

namespace tarvek::figure {
namespace {

LinePoints numbered(int n) {
  LinePoints p;
  p.centres.resize(static_cast<std::size_t>(n));
  return p;
}

struct Columns {
  std::vector<double> x, y;
};

Polyline shared_line(const std::shared_ptr<const Columns>& columns) {
  Polyline line;
  line.x = {0.0, 1.0};
  line.y = {0.0, 1.0};
  line.shared = SharedPoints{columns, columns->x, columns->y};
  line.shared_after = 1;
  return line;
}

TEST(LinePointsMemo, GivesThePointsBackOnlyForTheSameLineAndTransform) {
  LinePointsMemo memo;
  int made = 0;
  const auto make = [&] { return numbered(++made); };
  const auto columns = std::make_shared<const Columns>(Columns{{0.2, 0.4}, {0.5, 0.7}});
  const DataTransform t({0, 1}, {0, 1}, {10, 10, 500, 400});
  const Polyline line = shared_line(columns);
  EXPECT_EQ(memo.get(line, t, true, make)->centres.size(), 1u);
  EXPECT_EQ(memo.get(line, t, true, make)->centres.size(), 1u) << "the same line: not made again";
  EXPECT_EQ(memo.get(shared_line(columns), t, true, make)->centres.size(), 1u) << "another figure of the same data";

  struct Change {
    const char* what;
    Polyline line;
    DataTransform transform;
    bool markers;
  };
  Polyline own_point = line;
  own_point.y[1] = std::nextafter(1.0, 0.0);
  Polyline later = line;
  later.shared_after = 2;
  Polyline unshared = line;
  unshared.shared.reset();
  const auto equal_copy = std::make_shared<const Columns>(*columns);
  const Change changes[] = {
      {"an own point by one bit", own_point, t, true},
      {"the shared points elsewhere", later, t, true},
      {"no shared points", unshared, t, true},
      {"other shared points, even of equal numbers", shared_line(equal_copy), t, true},
      {"the plot one bit wider", line, DataTransform({0, 1}, {0, 1}, {10, 10, std::nextafter(500.0, 501.0), 400}), true},
      {"other limits", line, DataTransform({0, 1}, {-0.0, 1}, {10, 10, 500, 400}), true},
      {"without markers", line, t, false},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    memo.get(line, t, true, make);
    const int before = made;
    EXPECT_EQ(memo.get(c.line, c.transform, c.markers, make)->centres.size(), static_cast<std::size_t>(before + 1));
  }
}

TEST(LinePointsMemo, PointsOfDataNoLongerHeldAreMadeAgain) {
  LinePointsMemo memo;
  int made = 0;
  const auto make = [&] { return numbered(++made); };
  const DataTransform t({0, 1}, {0, 1}, {0, 0, 100, 100});
  const double* place = nullptr;
  {
    auto columns = std::make_shared<const Columns>(Columns{{0.5}, {0.5}});
    place = columns->x.data();
    memo.get(shared_line(columns), t, false, make);
  }
  // New data, perhaps at the old data's address: never taken for it.
  auto columns = std::make_shared<const Columns>(Columns{{0.5}, {0.5}});
  memo.get(shared_line(columns), t, false, make);
  EXPECT_EQ(made, 2) << (columns->x.data() == place ? "same address" : "other address");
}

// A long line in no order with markers, from shared points: drawn twice (the
// second time from the memo) and once as a plain copy of its points, which
// bypasses nothing but gives the memo other points to hold.
TEST(LinePointsMemo, ARememberedLineDrawsTheSamePixels) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  auto columns = std::make_shared<Columns>();
  for (int k = 0; k < 70000; ++k) {
    columns->x.push_back(u(random));
    columns->y.push_back(u(random));
  }
  auto figure_of = [](Polyline line) {
    Figure f;
    f.width_in = 4;
    f.height_in = 3;
    line.stroke = {colors::purple, 1.0, LineStyle::solid};
    line.marker_size_pt = 4.0;
    f.plot.artists.push_back(std::move(line));
    return f;
  };
  const std::shared_ptr<const Columns> shared = columns;
  Polyline copied;
  copied.x = {0.0};
  copied.y = {0.0};
  copied.x.insert(copied.x.end(), columns->x.begin(), columns->x.end());
  copied.y.insert(copied.y.end(), columns->y.begin(), columns->y.end());
  copied.x.push_back(1.0);
  copied.y.push_back(1.0);
  const auto fresh = render_rgba(figure_of(copied), 300, 220).rgba;
  const auto first = render_rgba(figure_of(shared_line(shared)), 300, 220).rgba;
  const auto again = render_rgba(figure_of(shared_line(shared)), 300, 220).rgba;
  EXPECT_EQ(first, fresh);
  EXPECT_EQ(again, fresh);
}

}  // namespace
}  // namespace tarvek::figure
