/*
 * Holds each lattice kernel supported on this machine against the point-by-point formulas. A
 * kernel first turns a column of points into k values and then an array of k values into p-values,
 * both driven by constants derived once from a null distribution. Columns of k and the p-values of
 * exact distributions must agree bit for bit; p-values under the normal approximation may differ
 * within a stated tolerance. Sentinel values after the outputs show whether a kernel writes too
 * far.
 */
#include "engine/lattice_kernel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/k_ellipse.h"
#include "engine/null_distribution.h"

namespace tarvek::engine::detail {
namespace {

// Compares bit patterns because == would call 0.0 and -0.0 equal and a NaN different from itself.
bool same_double(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The formulas point by point, the reference for every kernel.
double reference_z(const NullDistribution& d, double k) { return calc_p_value(d, calc_auc_of_k(k, d.p, d.q)); }

// The k of each point of an (n + 1) by (n + 1) lattice, column by column; n = 24 gives 625 values.
// Both sides of the diagonal are included, as are the corners (0, 1) and (1, 0) with the largest
// k.
std::vector<double> lattice_ks(std::int64_t p, std::int64_t q, int n) {
  std::vector<double> ks;
  for (int ix = 0; ix <= n; ++ix)
    for (int iy = 0; iy <= n; ++iy) ks.push_back(calc_k(static_cast<double>(ix) / n, static_cast<double>(iy) / n, p, q));
  return ks;
}

// The order of the list is a contract: the scalar kernel is at the front and the preferred one at
// the back. The names are printed so that a test log shows which kernels the other tests really
// covered on that machine.
TEST(LatticeKernel, ScalarComesFirstAndTheBestIsSupported) {
  const auto kernels = supported_kernels();
  ASSERT_FALSE(kernels.empty());
  EXPECT_EQ(kernels.front(), &scalar_kernel());
  EXPECT_EQ(&best_kernel(), kernels.back());
  for (const LatticeKernel* k : kernels) std::printf("lattice kernel supported here: %s\n", k->name);
}

// Every column length from one vector to several, with partial vectors.
TEST(LatticeKernel, ColumnKIsCalcKBitForBit) {
  for (const LatticeKernel* kernel : supported_kernels())
    for (auto [p, q] : {std::pair<std::int64_t, std::int64_t>{15, 35}, {10, 10}, {1, 39}, {1000000, 3}}) {
      const NullDistribution dist = calc_null_distribution(p, q);
      const KernelConstants c = kernel_constants(dist);
      for (int n = 1; n <= 40; ++n)
        for (int ix : {0, 1, n / 2, n}) {
          SCOPED_TRACE(std::string(kernel->name) + ", P = " + std::to_string(p) + ", Q = " + std::to_string(q) +
                       ", N = " + std::to_string(n) + ", ix = " + std::to_string(ix));
          const double x = static_cast<double>(ix) / n;
          // A column has n + 1 values, so the one extra element at the end must still hold -1
          // afterwards.
          std::vector<double> k(static_cast<std::size_t>(n) + 2, -1.0);
          kernel->k_column(c, x, n, k.data());
          for (int iy = 0; iy <= n; ++iy)
            ASSERT_TRUE(same_double(k[static_cast<std::size_t>(iy)], calc_k(x, static_cast<double>(iy) / n, p, q))) << iy;
          EXPECT_EQ(k.back(), -1.0) << "wrote past the column";
        }
    }
}

// Every exact pair of counts: P·Q <= 841 with max(P, Q) <= 29 or P + Q <= 39.
TEST(LatticeKernel, ExactCaseIsTheScalarResultForEveryPairOfCounts) {
  for (const LatticeKernel* kernel : supported_kernels()) {
    // Counted so that the test cannot pass by skipping pairs.
    std::int64_t pairs = 0;
    // 38 is enough: a count above 29 is exact only while P + Q <= 39, which leaves at most 38 for
    // one side.
    for (std::int64_t p = 1; p <= 38; ++p)
      for (std::int64_t q = 1; q <= 38; ++q) {
        if (uses_normal_approximation(p, q)) continue;
        ++pairs;
        const NullDistribution dist = calc_null_distribution(p, q);
        const KernelConstants c = kernel_constants(dist);
        std::vector<double> ks = lattice_ks(p, q, 24);
        // The diagonal, the corner ellipse and its neighbours, and the
        // critical ellipses: AUCs on or next to the grid of steps.
        const double corner = std::sqrt(static_cast<double>(4 * p * q));
        // nextafter gives the doubles directly below and above the corner value. The 1e9 only sets
        // the direction, since the corner is at most sqrt(4 · 841) = 58 here.
        for (double k : {0.0, corner, std::nextafter(corner, 0.0), std::nextafter(corner, 1e9)}) ks.push_back(k);
        for (int l = 1; l <= 3; ++l) ks.push_back(calc_k_for_auc(dist.auccr[l], p, q));
        std::vector<double> z(ks.size());
        kernel->p_values_of_k(c, ks.data(), z.data(), static_cast<int>(ks.size()));
        // Exact p-values are steps, so an AUC off by one bit can land on the neighbouring step and
        // change the result visibly. That is why no tolerance is allowed.
        for (std::size_t i = 0; i < ks.size(); ++i)
          ASSERT_TRUE(same_double(z[i], reference_z(dist, ks[i])))
              << kernel->name << ", P = " << p << ", Q = " << q << ", k = " << ks[i];
      }
    // 29 · 29 = 841 pairs with both counts up to 29, plus those with one count from 30 to 38 and a
    // sum of at most 39: 9 + 8 + ... + 1 = 45, in either order.
    EXPECT_EQ(pairs, 841 + 2 * 45);
  }
}

TEST(LatticeKernel, NormalCaseIsWithinTheToleranceOfTheScalarResult) {
  for (const LatticeKernel* kernel : supported_kernels())
    for (auto [p, q] : {std::pair<std::int64_t, std::int64_t>{15, 35}, {1, 39}, {2, 38}, {30, 10}, {1000, 7}, {1000, 1000}, {1000000, 1000000}}) {
      SCOPED_TRACE(std::string(kernel->name) + ", P = " + std::to_string(p) + ", Q = " + std::to_string(q));
      const NullDistribution dist = calc_null_distribution(p, q);
      const KernelConstants c = kernel_constants(dist);
      // 151 · 151 = 22801 values, an odd number, so a kernel working on two or more values at a
      // time also has a remainder to handle.
      const std::vector<double> ks = lattice_ks(p, q, 150);
      std::vector<double> z(ks.size());
      kernel->p_values_of_k(c, ks.data(), z.data(), static_cast<int>(ks.size()));
      for (std::size_t i = 0; i < ks.size(); ++i) ASSERT_NEAR(z[i], reference_z(dist, ks[i]), normal_z_tolerance(dist)) << ks[i];
    }
}

TEST(LatticeKernel, DiagonalAndNotANumber) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  for (const LatticeKernel* kernel : supported_kernels())
    for (auto [p, q] : {std::pair<std::int64_t, std::int64_t>{15, 35}, {10, 10}, {3, 7}}) {
      SCOPED_TRACE(std::string(kernel->name) + ", P = " + std::to_string(p) + ", Q = " + std::to_string(q));
      const NullDistribution dist = calc_null_distribution(p, q);
      const KernelConstants c = kernel_constants(dist);
      // The NaN sits between two ordinary values, so a kernel that handles several at once must
      // keep it from spilling into its neighbours.
      const double ks[] = {0.0, nan, 0.0};
      double z[3];
      kernel->p_values_of_k(c, ks, z, 3);
      EXPECT_TRUE(same_double(z[0], reference_z(dist, 0.0)));
      EXPECT_TRUE(same_double(z[2], z[0]));
      // Whatever the rule for an AUC that is not a number, the kernel keeps it.
      const double rule = calc_p_value(dist, nan);
      // NaNs can differ in their bits, so for them only the NaN property is compared.
      if (std::isnan(rule))
        EXPECT_TRUE(std::isnan(z[1]));
      else
        EXPECT_TRUE(same_double(z[1], rule));
    }
  // On the diagonal the normal approximation must give exactly one half, with no rounding
  // remainder.
  EXPECT_EQ(reference_z(calc_null_distribution(15, 35), 0.0), 0.5);
}

TEST(LatticeKernel, CountsOfNoneOrOneLeaveTheRestAlone) {
  const NullDistribution dist = calc_null_distribution(15, 35);
  const KernelConstants c = kernel_constants(dist);
  for (const LatticeKernel* kernel : supported_kernels()) {
    SCOPED_TRACE(kernel->name);
    const double ks[] = {1.5, 2.5};
    // Both outputs start at -1. A count of 0 must leave the first untouched, and a count of 1 must
    // leave the second untouched.
    double z[2] = {-1, -1};
    kernel->p_values_of_k(c, ks, z, 0);
    EXPECT_EQ(z[0], -1);
    kernel->p_values_of_k(c, ks, z, 1);
    EXPECT_NEAR(z[0], reference_z(dist, 1.5), normal_z_tolerance(dist));
    EXPECT_EQ(z[1], -1);
  }
}

}  // namespace
}  // namespace tarvek::engine::detail
