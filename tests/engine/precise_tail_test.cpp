#include "engine/precise_tail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <numbers>

namespace tarvek::engine {
namespace {

struct Reference {
  std::int64_t p, q;
  double auc, log10_tail;
};

// log10 of each tail from whole-number counts of the Gaussian binomial
// coefficients and mpmath: tests/engine/reference/precise_tails.py prints
// these rows and checks them (CTest engine_precise_tails_reference).
// exact reference table begins
const Reference references[] = {
    {3, 4, 0.75, -9.4200805302231325e-1},
    {10, 10, 0.99, -5.2665985511241271},
    {10, 10, 0.9, -3.2798268168578822},
    {10, 10, 0.5, -3.1402888032493158e-1},
    {10, 10, 1.0, -HUGE_VAL},
    {10, 10, 0.0, -2.3506444024903837e-6},
    {10, 10, -0.3, -2.3506444024903837e-6},
    {29, 29, 0.9988109393579072, -1.6478093946952287e+1},
    {29, 29, 0.95, -1.1065373068879827e+1},
    {29, 29, 0.6, -1.0276081832992208},
    {38, 1, 0.99, -HUGE_VAL},
    {9, 30, 0.95, -5.9029160950885869},
    {1, 1, 0.5, -HUGE_VAL},
    {15, 35, 0.51, -3.4675725933840972e-1},
    {15, 35, 0.9, -6.3001390196834374},
    {15, 35, 0.99, -1.1273161366950694e+1},
    {15, 35, 1.0, -HUGE_VAL},
    {15, 35, 0.3, -5.8006518928512185e-3},
    {15, 35, 0.0, -1.9294862956481033e-13},
    {40, 60, 0.95, -1.7970807454403035e+1},
    {1, 39, 1.0, -HUGE_VAL},
    {1, 39, 0.7, -5.6066730616973735e-1},
    {30, 10, 0.1, -1.0526251921998169e-5},
    {30, 5000, 0.99, -4.63265729346116e+1},
    {100, 2000, 0.9, -5.4009145246338799e+1},
    {100, 100, 0.7, -6.4761319649579589},
    {100, 100, 0.1, -1.2474479328044981e-27},
    {300, 300, 0.8729555555555556, -6.5361029670177787e+1},
    {300, 300, 0.873, -6.5379618601753098e+1},
    {300, 300, 0.9, -7.7613641018996082e+1},
    {300, 300, 0.99, -1.4814621228248248e+2},
    {700, 600, 0.8, -8.4827509020066728e+1},
    {700, 600, 0.9, -1.6582905392787006e+2},
    {700, 600, 0.97, -2.6601608500834095e+2},
    {1000, 1000, 0.95, -3.5500595318558525e+2},
    {300, 300, 0.45, -7.4457061444081553e-3},
    {300, 300, 0.55, -1.7701046414743454},
    {300, 300, 0.58, -3.4705807117518264},
    {400, 400, 0.6, -6.354176783592745},
};
// exact reference table ends

// The saddle-point approximation's documented bound (docs/batch.md).
double saddle_point_bound(std::int64_t p, std::int64_t q) { return 2.0 / static_cast<double>(std::min(p, q)); }

TEST(PreciseTail, MatchesTheExactCountsDownTo1e355) {
  double worst_exact = 0, worst_saddle = 0;
  for (const Reference& r : references) {
    const PreciseTail got = precise_tail(calc_null_distribution(r.p, r.q), r.auc);
    SCOPED_TRACE(testing::Message() << "P=" << r.p << " Q=" << r.q << " AUC=" << r.auc);
    if (std::isinf(r.log10_tail)) {
      EXPECT_EQ(got.value, 0.0);
      EXPECT_EQ(got.log10, -HUGE_VAL);
      continue;
    }
    // The ratio of the tails, from their logarithms: meaningful from 1e-355 to 1.
    const double relative = std::abs(std::expm1((got.log10 - r.log10_tail) * std::numbers::ln10));
    if (r.log10_tail > std::log10(DBL_MIN)) {
      EXPECT_NEAR(got.value / std::pow(10.0, r.log10_tail), 1.0, got.exact ? 1e-9 : saddle_point_bound(r.p, r.q));
    } else {
      EXPECT_LT(got.value, DBL_MIN);
    }
    if (r.log10_tail < -20) {
      EXPECT_TRUE(got.exact) << "far tails of these sizes come from the exact counts";
    }
    if (got.exact) {
      worst_exact = std::max(worst_exact, relative);
      EXPECT_LE(relative, 1e-9) << got.log10 << " against " << r.log10_tail;
    } else {
      worst_saddle = std::max(worst_saddle, relative);
      EXPECT_LE(relative, saddle_point_bound(r.p, r.q)) << got.log10 << " against " << r.log10_tail;
    }
  }
  std::cout << "largest relative error against the exact counts: " << worst_exact
            << " (exact path), " << worst_saddle << " (saddle point)\n";
}

// The table's moderate tails of 300 and 400 cases come from the saddle point,
// so the rows above check it against the exact counts too.
TEST(PreciseTail, ModerateTailsOfManyCasesTakeTheSaddlePoint) {
  EXPECT_FALSE(precise_tail(calc_null_distribution(300, 300), 0.55).exact);
  EXPECT_FALSE(precise_tail(calc_null_distribution(400, 400), 0.6).exact);
  EXPECT_TRUE(precise_tail(calc_null_distribution(300, 300), 78566.0 / 90000.0).exact);
}

// Between grid values (no rounding question) the exact regime's tail is the
// window's p-value, which counts the same orderings.
TEST(PreciseTail, AgreesWithTheWindowsExactCounts) {
  const std::int64_t counts[][2] = {{10, 10}, {29, 29}, {9, 30}, {3, 4}, {1, 38}, {20, 19}};
  double worst = 0;
  for (const auto& pq : counts) {
    const NullDistribution d = calc_null_distribution(pq[0], pq[1]);
    const std::int64_t n = pq[0] * pq[1];
    for (std::int64_t k = 0; k < n; ++k) {
      const double a = (static_cast<double>(k) + 0.5) / static_cast<double>(n);
      const double window = calc_p_value(d, a);
      const double precise = precise_p_value(d, a);
      worst = std::max(worst, std::abs(precise - window));
      EXPECT_NEAR(precise, window, 1e-15) << "P=" << pq[0] << " Q=" << pq[1] << " AUC=" << a;
    }
  }
  std::cout << "largest difference from the window's exact p-value: " << worst << "\n";
}

TEST(PreciseTail, EdgesOfTheTail) {
  const NullDistribution huge = calc_null_distribution(1000000, 1000000);
  const NullDistribution exact = calc_null_distribution(10, 10);
  EXPECT_TRUE(std::isnan(precise_p_value(huge, std::nan(""))));
  EXPECT_TRUE(std::isnan(precise_tail(exact, std::nan("")).log10));
  // P(AUC' > 1/2) = (1 - P(AUC' = 1/2))/2, a hair below one half.
  EXPECT_NEAR(precise_p_value(huge, 0.5), 0.5, 1e-6);
  EXPECT_LT(precise_p_value(huge, 0.5), 0.5);
  // Far below the smallest double the logarithm still holds it.
  const PreciseTail far = precise_tail(huge, 0.53);
  EXPECT_EQ(far.value, 0.0);
  EXPECT_TRUE(std::isfinite(far.log10));
  EXPECT_LT(far.log10, -324);
  EXPECT_EQ(precise_p_value(exact, 1.2), 0.0);
  EXPECT_EQ(precise_p_value(exact, -0.3), 1.0 - 1.0 / 184756.0);
  EXPECT_EQ(precise_p_value(calc_null_distribution(1, 1), 0.0), 0.5);
  // One positive: the count is uniform on 0 ... Q, P(AUC' > 0.7) = 11/40 at Q = 39.
  EXPECT_DOUBLE_EQ(precise_p_value(calc_null_distribution(1, 39), 0.7), 11.0 / 40.0);
}

// At a billion cases each the distribution is normal to far below the
// approximation's bound: the fourth cumulant moves a tail at z = 7.75 by
// about z^4·1.2/(20·N) = 3e-7. The reference is erfc(z/sqrt(2))/2 in mpmath.
TEST(PreciseTail, BillionsOfCasesMeetTheNormalTail) {
  const double got = precise_p_value(calc_null_distribution(1000000000, 1000000000), 0.5001);
  EXPECT_NEAR(got / 4.742868857860939e-15, 1.0, 1e-5);
}

}  // namespace
}  // namespace tarvek::engine
