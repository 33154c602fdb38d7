/*
 * Checks the distribution of the AUC under the null hypothesis, both as exact tables for small
 * counts and as a normal approximation for larger ones. The exact tables are compared with
 * brute-force enumeration, binomial totals and whole-number cumulative counts, and the p-value
 * lookup with a linear scan. Table index i stands for U = i - 1, so index 1 is AUC 1 and index PQ
 * + 1 is AUC 0; freq, auc1 and cdf share this indexing. Critical AUCs sit in auccr at levels 1 to
 * 3, for 10, 5 and 1 percent.
 */
#include "engine/null_distribution.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/limits.h"

namespace tarvek::engine {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Deliberately naive: every placement of the P positives among P + Q ranks,
// counting U as the pairs in which a negative ranks above a positive.
std::vector<std::uint64_t> enumerate_u(int p, int q) {
  // U runs from 0 to P·Q, hence one more entry than P·Q. Unlike freq in the distribution, this
  // vector is indexed by U itself.
  std::vector<std::uint64_t> freq(static_cast<std::size_t>(p * q) + 1, 0);
  const int n = p + q;
  // A set bit marks the rank of a positive. The shift needs n below 32, and the work doubles with
  // each added rank; the caller stops at n = 16, or 65536 masks.
  for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
    if (std::popcount(mask) != p) continue;
    int u = 0, negatives_above = 0;
    // Goes from the highest rank down, so negatives_above is complete when a positive is reached.
    // For one against one, mask 2 has the positive on top and gives U = 0, while mask 1 gives U =
    // 1.
    for (int r = n - 1; r >= 0; --r) {
      if (mask & (1u << r))
        u += negatives_above;
      else
        ++negatives_above;
    }
    ++freq[static_cast<std::size_t>(u)];
  }
  return freq;
}

std::uint64_t binomial(int n, int k) {
  // Each step is C(n - k + i, i), exact; products stay below 2^63 for n <= 58.
  std::uint64_t c = 1;
  // Multiplying before dividing keeps the division exact. C(4, 2) runs 1 · 3 / 1 = 3, then 3 · 4 /
  // 2 = 6.
  for (int i = 1; i <= k; ++i) c = c * static_cast<std::uint64_t>(n - k + i) / static_cast<std::uint64_t>(i);
  return c;
}

// The p-value lookup written as a plain scan: cdf at the last index i >= 2
// whose grid AUC is at least `a`, cdf[1] when there is none.
double scan_p_value(const NullDistribution& d, double a) {
  // An AUC above the second grid value matches no index, so cdf[1] = 1 stays and the p-value is 0.
  // A NaN would end here too, as its comparisons are false, so callers test NaN apart from this
  // scan.
  double valy = d.cdf[1];
  // No early exit is needed: auc1 falls with i, so the last match is the smallest grid AUC not
  // below the argument.
  for (std::int64_t i = 2; i <= d.p * d.q + 1; ++i)
    if (d.auc1[i] >= a) valy = d.cdf[i];
  return 1 - valy;
}

// Stricter than ==, which ignores the sign of zero.
bool same_double(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The approximation needs a maximum of at least 30 and a sum of at least 40. 30 and 9 fail on the
// sum, 29 and 29 on the maximum, and 30 and 10 meet both.
TEST(NullDistributionCase, ApproximationNeedsBothLargeMaxAndLargeSum) {
  struct Row {
    std::int64_t p, q;
    int expected;
  };
  const Row rows[] = {
      {30, 9, 0},  {9, 30, 0},  {38, 1, 0},  {29, 29, 0}, {1, 1, 0},          {30, 10, 1},
      {10, 30, 1}, {39, 1, 1},  {1, 39, 1},  {15, 35, 1}, {max_count, 1, 1},  {max_count, max_count, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE("P = " + std::to_string(r.p) + ", Q = " + std::to_string(r.q));
    EXPECT_EQ(calc_null_distribution(r.p, r.q).approx_case, r.expected);
  }
}

// Each count must lie between 1 and max_count; the rows step just outside either end, for P and
// for Q separately.
TEST(NullDistributionCase, CountsOutsideTheLimitsAreRejected) {
  for (auto [p, q] : {std::pair<std::int64_t, std::int64_t>{0, 5}, {5, 0}, {-1, 5}, {max_count + 1, 5}, {5, max_count + 1}})
    EXPECT_THROW(calc_null_distribution(p, q), EngineError) << p << ", " << q;
}

TEST(NullDistributionExact, As62MatchesNaiveEnumerationOfAllOrderings) {
  for (int p = 1; p <= 8; ++p)
    for (int q = 1; p + q <= 16; ++q) {
      SCOPED_TRACE("P = " + std::to_string(p) + ", Q = " + std::to_string(q));
      const auto d = calc_null_distribution(p, q);
      const auto ref = enumerate_u(p, q);
      // The + 1 translates U into the table index.
      for (std::size_t u = 0; u < ref.size(); ++u) ASSERT_EQ(d.freq[u + 1], ref[u]) << "U = " << u;
    }
}

TEST(NullDistributionExact, EveryExactCaseHasTheBinomialTotalAndConsistentArrays) {
  int exact_cases = 0;
  for (int p = 1; p <= 40; ++p)
    for (int q = 1; q <= 40; ++q) {
      if (uses_normal_approximation(p, q)) continue;
      ++exact_cases;
      SCOPED_TRACE("P = " + std::to_string(p) + ", Q = " + std::to_string(q));
      const auto d = calc_null_distribution(p, q);
      const int pq = p * q;
      // The cdf has an entry at PQ + 2, one past the last grid point, so the fixed-size tables
      // must reach that index.
      ASSERT_LE(pq + 2, static_cast<int>(exact_table_size) - 1);
      EXPECT_EQ(d.sumAS62, binomial(p + q, p));
      std::uint64_t sum = 0;
      for (int i = 1; i <= pq + 1; ++i) sum += d.freq[i];
      EXPECT_EQ(sum, d.sumAS62);
      // U is symmetric about P·Q/2.
      for (int i = 1; i <= pq + 1; ++i) ASSERT_EQ(d.freq[i], d.freq[pq + 2 - i]);
      EXPECT_EQ(d.cdf[1], 1.0);
      EXPECT_EQ(d.auc1[1], 1.0);
      EXPECT_EQ(d.auc1[pq + 1], 0.0);
      // The bisection in the p-value lookup depends on this order: auc1 strictly falling and cdf
      // never rising.
      for (int i = 1; i <= pq; ++i) ASSERT_GT(d.auc1[i], d.auc1[i + 1]);
      for (int i = 1; i <= pq + 1; ++i) ASSERT_LE(d.cdf[i + 1], d.cdf[i]);
    }
  // 841 pairs with both counts up to 29, plus 2 · 45 with one count of 30 or more and a sum of at
  // most 39.
  EXPECT_EQ(exact_cases, 931);  // (P, Q) up to 40 outside the approximation
}

// The critical AUC of level L is the smallest grid AUC a with
// Pr(AUC <= a) >= L, computed here in exact whole numbers. Where that
// probability meets L exactly, the doubles accumulated by repeated
// subtraction decide; those ties are pinned below, as derived (from counts
// made another way) by tests/engine/reference/bit_exact_values.py.
TEST(NullDistributionExact, CriticalAucsMatchExactCumulativeCounts) {
  struct Tie {
    int p, q, level;
    double auccr;
  };
  const Tie ties[] = {
      {1, 19, 1, 0.94736842105263164}, {19, 1, 1, 0.94736842105263164}, {2, 14, 1, 0.8214285714285714},
      {14, 2, 1, 0.8214285714285714},  {2, 23, 1, 0.80434782608695654}, {23, 2, 1, 0.80434782608695654},
      {3, 3, 1, 0.88888888888888884},  {3, 27, 1, 0.7407407407407407},  {27, 3, 1, 0.7407407407407407},
  };
  // Confidence in percent, indexed by level; entry 0 is a filler because levels start at 1.
  const int percent[] = {0, 90, 95, 99};
  int ties_seen = 0;
  for (int p = 1; p <= 40; ++p)
    for (int q = 1; q <= 40; ++q) {
      if (uses_normal_approximation(p, q)) continue;
      const auto d = calc_null_distribution(p, q);
      for (int l = 1; l <= 3; ++l) {
        SCOPED_TRACE("P = " + std::to_string(p) + ", Q = " + std::to_string(q) + ", level " + std::to_string(l));
        std::uint64_t below = 0;  // at most C(58, 29) · 100, about 3·10^18
        const std::uint64_t needed = static_cast<std::uint64_t>(percent[l]) * d.sumAS62;
        // Starts at AUC 0 and moves up, so below counts the orderings whose AUC is at most
        // auc1[i]. Both sides are scaled by 100 to avoid fractions. For one against one at level
        // 1, needed is 180: index 2 gives 100, index 1 gives 200, so the critical AUC is 1.
        for (int i = p * q + 1; i >= 1; --i) {
          below += d.freq[i];
          if (below * 100 < needed) continue;
          // With 1 against 19 there are 20 orderings and 18 of them make exactly 90 percent, at
          // index 3 with AUC 17/19. The accumulated doubles fall on the other side there, and the
          // pinned value is the next step up, 18/19 = 0.947.
          if (below * 100 == needed) {
            ++ties_seen;
            bool pinned = false;
            for (const auto& t : ties)
              if (t.p == p && t.q == q && t.level == l) {
                EXPECT_EQ(d.auccr[l], t.auccr);
                pinned = true;
              }
            // A tie without a row follows the whole-number rule like the other cases.
            if (!pinned) {
              EXPECT_EQ(d.auccr[l], d.auc1[i]);
            }
          } else {
            EXPECT_EQ(d.auccr[l], d.auc1[i]);
          }
          break;
        }
      }
    }
  // Makes sure the tie branch was really exercised and did not silently drop out of the loops.
  EXPECT_GE(ties_seen, 9);
}

// The smallest table, readable by hand: two orderings with AUC 1 and 0. An argument of 0.5 lies
// above the only grid value from index 2 on, so it gets p-value 0 just as 1.0 does; 0.0 matches
// index 2 and gets 1 - 0.5.
TEST(NullDistributionExact, OneAgainstOne) {
  const auto d = calc_null_distribution(1, 1);
  EXPECT_EQ(d.approx_case, 0);
  EXPECT_EQ(d.freq[1], 1u);
  EXPECT_EQ(d.freq[2], 1u);
  EXPECT_EQ(d.sumAS62, 2u);
  EXPECT_EQ(d.cdf[1], 1.0);
  EXPECT_EQ(d.cdf[2], 0.5);
  EXPECT_EQ(d.cdf[3], 0.0);
  for (int l = 1; l <= 3; ++l) EXPECT_EQ(d.auccr[l], 1.0);
  EXPECT_EQ(calc_p_value(d, 1.0), 0.0);
  EXPECT_EQ(calc_p_value(d, 0.5), 0.0);
  EXPECT_EQ(calc_p_value(d, 0.0), 0.5);
  EXPECT_TRUE(std::isnan(calc_p_value(d, nan)));
}

TEST(NullDistributionExact, TenAgainstTen) {
  const auto d = calc_null_distribution(10, 10);
  EXPECT_EQ(d.approx_case, 0);
  EXPECT_EQ(d.sumAS62, 184756u);
  const std::uint64_t head[] = {1, 1, 2, 3, 5, 7, 11, 15, 22, 30, 42};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(d.freq[i + 1], head[i]);
  // The grid AUC is computed as 1 - 33/100, which is one rounding away from the literal 0.67. Code
  // that compares against critical values must use the stored double.
  EXPECT_EQ(d.auccr[1], 1.0 - 33.0 / 100.0);
  EXPECT_EQ(d.auccr[1], 0.6699999999999999);
  EXPECT_EQ(d.auccr[2], 0.72);
  EXPECT_EQ(d.auccr[3], 0.8);

  // 0.99 is the grid value at index 2. Only the single ordering with AUC 1 lies above it, so the
  // p-value is 1/184756.
  EXPECT_EQ(calc_p_value(d, 0.99), 1 - d.cdf[2]);
  EXPECT_NEAR(calc_p_value(d, 0.99), 1.0 / 184756, 1e-15);
  for (double a : {0.9999, 1.0, 1.2, inf}) EXPECT_EQ(calc_p_value(d, a), 0.0) << a;
  EXPECT_NEAR(calc_p_value(d, 0.5), 0.48526, 5e-6);
  // From 0 downwards the lookup stays at the last grid index, 101. The p-value stops just short of
  // 1 because one ordering has AUC 0.
  for (double a : {0.0, -0.0, -0.3, -inf}) {
    EXPECT_EQ(calc_p_value(d, a), 1 - d.cdf[101]) << a;
    EXPECT_NEAR(calc_p_value(d, a), 0.9999946, 5e-8) << a;
  }
  // An AUC that is not a number has no p-value, never a significant one.
  EXPECT_TRUE(std::isnan(calc_p_value(d, nan)));
  EXPECT_TRUE(std::isnan(calc_p_value(d, -nan)));
}

TEST(NullDistributionExact, TwentyNineAgainstTwentyNineIsTheLargestExactCase) {
  const auto d = calc_null_distribution(29, 29);
  EXPECT_EQ(d.approx_case, 0);
  EXPECT_EQ(d.sumAS62, binomial(58, 29));
  // cdf comes from repeated subtraction, so the final entry, 29 · 29 + 2 = 843, may keep a small
  // rounding remainder instead of exactly 0.
  EXPECT_NEAR(d.cdf[843], 0.0, 1e-12);  // the last entry written: all probability used up
  EXPECT_NEAR(d.auccr[1], 0.5980975, 5e-8);
  EXPECT_NEAR(d.auccr[2], 0.6254459, 5e-8);
  EXPECT_NEAR(d.auccr[3], 0.6765755, 5e-8);
}

TEST(NullDistributionNormal, DefaultCounts) {
  const auto d = calc_null_distribution(15, 35);
  EXPECT_EQ(d.approx_case, 1);
  EXPECT_NEAR(d.s, 0.08997354, 5e-9);
  EXPECT_NEAR(d.auccr[1], 0.6153101, 5e-8);
  EXPECT_NEAR(d.auccr[2], 0.6479975, 5e-8);
  EXPECT_NEAR(d.auccr[3], 0.7093144, 5e-8);
  // Here the p-value is a smooth function of the AUC and does not move in grid steps.
  EXPECT_NEAR(calc_p_value(d, 0.51), 0.4557512, 5e-8);
  EXPECT_EQ(calc_p_value(d, 0.5), 0.5);
  EXPECT_TRUE(std::isnan(calc_p_value(d, nan)));
  // Bit-exact. The values come from tests/engine/reference/bit_exact_values.py,
  // an independent transcription of the formulas in Python; run it with
  // python3 to print them (CTest runs it with --check as engine_reference_values).
  EXPECT_EQ(d.s, 0.089973541084243741);
  EXPECT_EQ(d.auccr[1], 0.61531009025356675);
  EXPECT_EQ(d.auccr[2], 0.64799747772947258);
  EXPECT_EQ(d.auccr[3], 0.70931444597838467);
  EXPECT_EQ(calc_p_value(d, 0.51), 0.4557511637831444);
}

// For 1 against 39 the uncapped value 0.5 + 2.3264 · s would exceed 1, which no AUC can reach, so
// it is held just below 1. Its p-value is then about 0.0456, not 0.01. For 2 against 38 the same
// expression gives 0.99327 and stays as it is.
TEST(NullDistributionNormal, OnlyTheOnePercentValueIsCappedAndOnlyForASingleCount) {
  const auto one = calc_null_distribution(1, 39);
  EXPECT_EQ(one.approx_case, 1);
  EXPECT_EQ(one.auccr[3], 0.99999999999999);
  EXPECT_NEAR(calc_p_value(one, one.auccr[3]), 0.0456, 5e-5);
  EXPECT_LT(one.auccr[2], 1.0);

  const auto two = calc_null_distribution(2, 38);
  EXPECT_EQ(two.approx_case, 1);
  EXPECT_NEAR(two.auccr[3], 0.99327, 1e-5);  // 0.9932634
  EXPECT_EQ(two.auccr[3], 0.5 + (2.3264 * two.s));
}

TEST(NullDistributionLookup, BisectionFindsTheIndexOfTheScan) {
  const std::pair<int, int> counts[] = {{1, 1}, {1, 2}, {2, 1}, {3, 7}, {10, 10}, {38, 1}, {1, 38}, {30, 9}, {29, 29}};
  for (auto [p, q] : counts) {
    SCOPED_TRACE("P = " + std::to_string(p) + ", Q = " + std::to_string(q));
    const auto d = calc_null_distribution(p, q);
    for (double a : {nan, -nan}) EXPECT_TRUE(std::isnan(calc_p_value(d, a)));
    std::vector<double> probes = {inf, -inf, -0.3, -0.0, 0.0, 1.0, 1.2, 0.5,
                                  std::numeric_limits<double>::denorm_min(), 1.0 - 1.0 / (p * q)};
    // Around each grid value the probes take the value itself, the adjacent doubles on both sides
    // and the midpoint to the next. An off-by-one index or a > in place of >= would differ at one
    // of these.
    for (int i = 1; i <= p * q + 1; ++i) {
      const double g = d.auc1[i];
      probes.push_back(g);
      probes.push_back(std::nextafter(g, inf));
      probes.push_back(std::nextafter(g, -inf));
      if (i <= p * q) probes.push_back((g + d.auc1[i + 1]) / 2);
    }
    for (double a : probes) ASSERT_TRUE(same_double(calc_p_value(d, a), scan_p_value(d, a))) << "a = " << a;
  }
}

}  // namespace
}  // namespace tarvek::engine
