#include "engine/precise_tail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>

namespace tarvek::engine {
namespace {

struct Reference {
  std::int64_t p, q;
  double auc, tail;
};

// Each tail from mpmath at 60 digits: erfc in the normal regime, whole-number
// U counts in the exact one. tests/engine/reference/precise_tails.py prints
// these rows and checks them (CTest engine_precise_tails_reference).
// mpmath reference table begins
const Reference references[] = {
    {15, 35, 0.51, 4.5575116378314439e-1},
    {15, 35, 0.9, 4.3792585129047913e-6},
    {15, 35, 0.99, 2.5750981373304148e-8},
    {15, 35, 1.0, 1.3707669217084965e-8},
    {15, 35, 0.3, 9.86887909325631e-1},
    {15, 35, 0.0, 9.9999998629233078e-1},
    {40, 60, 0.95, 1.4938290119472911e-14},
    {1, 39, 1.0, 4.5583129731042004e-2},
    {30, 10, 0.1, 9.9991093534727227e-1},
    {1000, 1000, 0.6, 4.8156783114692641e-15},
    {1000, 1000, 0.75, 8.3816845699059796e-84},
    {1000, 1000, 0.9, 5.6527375945918757e-211},
    {10000, 10000, 0.6, 8.4975543240300011e-133},
    {10000, 10000, 0.65, 7.9673581086998849e-296},
    {100000, 250000, 0.52, 7.61774794620582e-77},
    {100000, 250000, 0.53, 4.4014360397647466e-170},
    {1000000, 1000000, 0.51, 8.3720977290960745e-133},
    {1000000, 1000000, 0.515, 7.705369571640869e-296},
    {1000000, 1000000, 0.5151, 9.167159882480728e-300},
    {1000000, 1000000, 0.5152, 1.0271584583893031e-303},
    {2000, 3000, 0.8, 4.7617380491139889e-284},
    {1000000000, 1000000000, 0.5001, 4.742868857860939e-15},
    {10, 10, 0.99, 5.4125441122345147e-6},
    {10, 10, 0.9, 5.2501677888674793e-4},
    {10, 10, 0.5, 4.8525622983827318e-1},
    {10, 10, 1.0, 0.0},
    {10, 10, 0.0, 9.9999458745588777e-1},
    {29, 29, 0.9988109393579072, 3.3258759987884647e-17},
    {29, 29, 0.95, 8.6025445646663033e-12},
    {29, 29, 0.9, 5.2749205187116354e-9},
    {29, 29, 0.6, 9.3840824888515362e-2},
    {38, 1, 0.99, 0.0},
    {9, 30, 0.95, 1.2505006013445043e-6},
    {1, 1, 0.5, 0.0},
    {3, 4, 0.75, 1.1428571428571429e-1},
};
// mpmath reference table ends

TEST(PreciseTail, MatchesTheHighPrecisionReferenceDownTo1e300) {
  double worst = 0;
  for (const Reference& r : references) {
    const double got = precise_p_value(calc_null_distribution(r.p, r.q), r.auc);
    SCOPED_TRACE(testing::Message() << "P=" << r.p << " Q=" << r.q << " AUC=" << r.auc);
    if (r.tail == 0) {
      EXPECT_EQ(got, 0.0);
      continue;
    }
    const double relative = std::abs(got - r.tail) / r.tail;
    worst = std::max(worst, relative);
    EXPECT_LE(relative, 2 * DBL_EPSILON) << got << " against " << r.tail;
  }
  std::cout << "largest relative error against mpmath: " << worst << "\n";
}

// Where the window's 1 - cdf still holds digits, both give the same p-value;
// below that the window's reads 0 and the tail keeps going.
TEST(PreciseTail, AgreesWithTheWindowsValueAboveOneInTenBillion) {
  const std::int64_t counts[][2] = {{15, 35}, {40, 60}, {300, 700}, {10, 10}, {29, 29}, {9, 30}, {1, 39}, {38, 1}};
  double worst = 0;
  for (const auto& pq : counts) {
    const NullDistribution d = calc_null_distribution(pq[0], pq[1]);
    for (int k = -100; k <= 1100; ++k) {
      const double a = k / 1000.0;
      const double window = calc_p_value(d, a);
      if (window <= 1e-10) continue;
      const double precise = precise_p_value(d, a);
      worst = std::max(worst, std::abs(precise - window));
      EXPECT_NEAR(precise, window, 1e-14) << "P=" << pq[0] << " Q=" << pq[1] << " AUC=" << a;
    }
  }
  std::cout << "largest difference from the window's p-value above 1e-10: " << worst << "\n";

  const NullDistribution d = calc_null_distribution(1000, 1000);
  EXPECT_EQ(calc_p_value(d, 0.75), 0.0);
  EXPECT_GT(precise_p_value(d, 0.75), 8e-84);
}

TEST(PreciseTail, EdgesOfTheTail) {
  const NullDistribution normal = calc_null_distribution(1000000, 1000000);
  const NullDistribution exact = calc_null_distribution(10, 10);
  EXPECT_TRUE(std::isnan(precise_p_value(normal, std::nan(""))));
  EXPECT_TRUE(std::isnan(precise_p_value(exact, std::nan(""))));
  EXPECT_EQ(precise_p_value(normal, 0.5), 0.5);
  EXPECT_EQ(precise_p_value(normal, 0.53), 0.0) << "below the smallest double";
  EXPECT_EQ(precise_p_value(exact, 1.2), 0.0);
  EXPECT_EQ(precise_p_value(exact, -0.3), 1.0 - 1.0 / 184756.0);
  EXPECT_EQ(precise_p_value(calc_null_distribution(1, 1), 0.0), 0.5);
}

}  // namespace
}  // namespace tarvek::engine
