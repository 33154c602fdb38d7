// The data curve's p-value in the exact regime: an area that is a grid value
// k/(P·Q) but came out a few ulps away is looked up at that value. Checked on
// random tie-free cases against the tail of U counted by its own recurrence.
#include "engine/data_auc_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/analysis_tables.h"
#include "engine/engine_error.h"
#include "engine/null_distribution.h"
#include "engine/user_roc_data.h"

namespace tarvek::engine {
namespace {

constexpr int max_side = 29;

// Orderings of p events and q non-events by U, from the highest case down:
// an event there is above all q non-events, a non-event above none, so
// N(p, q, u) = N(p - 1, q, u - q) + N(p, q - 1, u).
class UCounts {
 public:
  UCounts() : n_((max_side + 1) * (max_side + 1) * (max_side * max_side + 1), 0) {
    for (int p = 0; p <= max_side; ++p)
      for (int q = 0; q <= max_side; ++q) {
        if (p == 0 || q == 0) {
          at(p, q, 0) = 1;
          continue;
        }
        for (int u = 0; u <= p * q; ++u) at(p, q, u) = (u >= q ? at(p - 1, q, u - q) : 0) + at(p, q - 1, u);
      }
  }
  // P(U' > u), whole numbers divided once.
  double tail(int p, int q, int u) const {
    std::uint64_t above = 0, all = 0;
    for (int v = 0; v <= p * q; ++v) {
      all += at(p, q, v);
      if (v > u) above += at(p, q, v);
    }
    return static_cast<double>(static_cast<long double>(above) / static_cast<long double>(all));
  }

 private:
  std::uint64_t& at(int p, int q, int u) { return n_[(p * (max_side + 1) + q) * (max_side * max_side + 1) + u]; }
  std::uint64_t at(int p, int q, int u) const {
    return n_[(p * (max_side + 1) + q) * (max_side * max_side + 1) + u];
  }
  std::vector<std::uint64_t> n_;
};

struct Ordering {
  int p = 0, q = 0, u = 0;
  UserRocData points;
};

// The curve of one ordering from the highest case down: a point after every
// case, (non-events passed / Q, events passed / P), and its U counted pair by
// pair.
Ordering curve(const std::vector<bool>& is_event) {
  Ordering o;
  for (bool e : is_event) (e ? o.p : o.q) += 1;
  std::vector<double> x, y;
  int hits = 0, false_alarms = 0;
  for (std::size_t i = 0; i < is_event.size(); ++i) {
    if (is_event[i]) {
      ++hits;
      for (std::size_t j = i + 1; j < is_event.size(); ++j) o.u += is_event[j] ? 0 : 1;
    } else {
      ++false_alarms;
    }
    x.push_back(static_cast<double>(false_alarms) / o.q);
    y.push_back(static_cast<double>(hits) / o.p);
  }
  o.points = UserRocData::points(std::move(x), std::move(y));
  return o;
}

RunInputs data_run(const Ordering& o) {
  RunInputs in;
  in.p = o.p;
  in.q = o.q;
  in.n = 1;
  in.uauc = 0.5;
  in.f1 = 0.3;
  in.h1 = 0.6;
  in.raw_data = share(o.points);
  return in;
}

// Thousands of random tie-free cases through calc_results with their points
// as a data file's: the p-value is the tail of the case's own U. Before the
// grid lookup about one in five came out one grid step too low.
TEST(DataAucGrid, RandomTieFreeCasesGetTheTailOfTheirU) {
  const UCounts counts;
  std::mt19937 rng(25);
  double worst_relative = 0, worst_absolute = 0;
  int off_grid = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int p = 1 + static_cast<int>(rng() % max_side), q = 1 + static_cast<int>(rng() % max_side);
    std::vector<bool> is_event(p + q, false);
    std::fill(is_event.begin(), is_event.begin() + p, true);
    std::shuffle(is_event.begin(), is_event.end(), rng);
    const Ordering o = curve(is_event);
    SCOPED_TRACE(testing::Message() << "trial " << trial << ", P " << p << ", Q " << q << ", U " << o.u);

    const RunResults r = calc_results(data_run(o), {});
    ASSERT_TRUE(r.PVAUC_file && r.area);
    EXPECT_EQ(*r.area, calc_data_auc(o.points));  // the area is shown as computed
    if (*r.area != static_cast<double>(o.u) / (p * q)) ++off_grid;
    const double truth = counts.tail(p, q, o.u);
    // 1 - cdf, the cdf summed from up to P·Q + 1 rounded probabilities:
    // good to about 1e-15 in absolute terms. One grid step off is at least
    // the probability of U + 1, which the second check demands to see.
    const double step = truth - counts.tail(p, q, o.u + 1);
    ASSERT_NEAR(*r.PVAUC_file, truth, 1e-14);
    if (step > 1e-13) {
      ASSERT_LT(std::abs(*r.PVAUC_file - truth), step / 2);
    }
    worst_absolute = std::max(worst_absolute, std::abs(*r.PVAUC_file - truth));
    if (truth > 1e-6) worst_relative = std::max(worst_relative, std::abs(*r.PVAUC_file - truth) / truth);
  }
  std::printf("against the U counts: largest absolute error %.3g, relative %.3g (tails above 1e-6); "
              "areas off their grid value: %d\n",
              worst_absolute, worst_relative, off_grid);
  EXPECT_GT(off_grid, 0);  // the fixture does hold areas that rounding moved
}

// Six cases, three events scored 6, 5, 3 and non-events 4, 2, 1: U = 8 of 9,
// and P(U' > 8) = P(U' = 9) = 1/20. The area 8/9 comes out above the grid
// value 1 - 1/9.
TEST(DataAucGrid, EightNinthsOfThreeByThree) {
  const Ordering o = curve({true, true, false, true, false, false});
  ASSERT_EQ(o.u, 8);
  const RunResults r = calc_results(data_run(o), {});
  EXPECT_GT(*r.area, 1.0 - 1.0 / 9.0);
  EXPECT_NEAR(*r.PVAUC_file, 0.05, 1e-16);
}

TEST(DataAucGrid, OnlyAreasWithinRoundingOfTheGridMove) {
  const NullDistribution exact = calc_null_distribution(3, 3);
  const double eight_ninths = exact.auc1[2];  // 1 - 1/9
  const double rounding = data_auc_rounding(6);
  struct Row {
    const char* proves;
    double area;
    double p_value;  // P(U' > u) for P = Q = 3: 1/20 above 8/9, 0 above 1
  };
  const Row rows[] = {
      {"the grid value itself", eight_ninths, 0.05},
      {"just within rounding above it", eight_ninths + 0.9 * rounding, 0.05},
      {"just within rounding below it", eight_ninths - 0.9 * rounding, 0.05},
      {"beyond rounding above it: the next grid value up", eight_ninths + 2 * rounding, 0.0},
      {"between grid values: the one above", 0.8, 0.05},
      {"a hair above 1", 1.0 + rounding / 2, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.proves);
    EXPECT_NEAR(calc_data_p_value(exact, row.area, 6), row.p_value, 1e-16);
  }
  EXPECT_TRUE(std::isnan(calc_data_p_value(exact, std::nan(""), 6)));
  // Far outside the unit interval nothing is a grid value.
  EXPECT_EQ(grid_data_auc(exact, -10.48, 6), -10.48);
  // The normal regime has no grid.
  const NullDistribution normal = calc_null_distribution(15, 35);
  EXPECT_EQ(grid_data_auc(normal, 0.7 + 1e-16, 10), 0.7 + 1e-16);
  EXPECT_THROW(grid_auc_of_u(exact, 10), EngineError);
  EXPECT_THROW(grid_auc_of_u(normal, 10), EngineError);
}

}  // namespace
}  // namespace tarvek::engine
