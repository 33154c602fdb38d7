// DeLong's covariance, intervals and tests against the definition written out: every
// (event, non-event) pair's ψ summed one by one (O(P·Q)), the sample covariances of the
// components, and a chi-square from another contrast basis solved by Gaussian elimination.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <vector>

#include "engine/auc_tests.h"
#include "engine/delong.h"
#include "support/delong_definition.h"

namespace tarvek::engine {
namespace {

using LD = long double;

struct Curve {
  std::vector<double> x, y;  // events, non-events
};

// The definition written out (tests/support/delong_definition.h).
using Definition = testing::DelongDefinition;

Definition definition(const std::vector<Curve>& curves) {
  std::vector<std::vector<double>> events, non_events;
  for (const Curve& c : curves) {
    events.push_back(c.x);
    non_events.push_back(c.y);
  }
  return testing::delong_definition(events, non_events);
}

// The chi-square with the contrasts AUC_1 − AUC_r (r = 2 ... k), solved by
// Gaussian elimination with partial pivoting.
LD definition_chi2(const Definition& d) {
  const std::size_t q = d.auc.size() - 1;
  std::vector<std::vector<LD>> a(q, std::vector<LD>(q + 1));
  for (std::size_t u = 0; u < q; ++u) {
    for (std::size_t v = 0; v < q; ++v)
      a[u][v] = d.s[0][0] - d.s[0][v + 1] - d.s[u + 1][0] + d.s[u + 1][v + 1];
    a[u][q] = d.auc[0] - d.auc[u + 1];
  }
  for (std::size_t c = 0; c < q; ++c) {
    std::size_t best = c;
    for (std::size_t r = c + 1; r < q; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[best][c])) best = r;
    std::swap(a[c], a[best]);
    for (std::size_t r = 0; r < q; ++r)
      if (r != c) {
        const LD f = a[r][c] / a[c][c];
        for (std::size_t t = c; t <= q; ++t) a[r][t] -= f * a[c][t];
      }
  }
  LD chi2 = 0;
  for (std::size_t u = 0; u < q; ++u) chi2 += (d.auc[0] - d.auc[u + 1]) * a[u][q] / a[u][u];
  return chi2;
}

DelongCovariance fast(const std::vector<Curve>& curves) {
  std::vector<ScoreColumns> columns;
  for (const Curve& c : curves) columns.push_back({c.x, c.y});
  return delong_covariance(columns);
}

// Correlated curves: each score is a shared signal plus its own noise, with
// the event's shift; `levels` > 0 rounds the scores to that many steps,
// which makes ties within and across the classes.
std::vector<Curve> random_curves(std::mt19937_64& rng, std::size_t k, std::size_t m, std::size_t n, int levels) {
  std::normal_distribution<double> unit;
  std::vector<Curve> curves(k);
  auto make = [&](std::vector<double> Curve::*side, std::size_t count, double shift) {
    for (std::size_t i = 0; i < count; ++i) {
      const double shared = unit(rng);
      for (std::size_t r = 0; r < k; ++r) {
        double v = shared + shift * (0.3 + 0.4 * r) + unit(rng) * (0.5 + 0.3 * r);
        if (levels > 0) v = std::round(v * levels / 4.0);
        (curves[r].*side).push_back(v);
      }
    }
  };
  make(&Curve::x, m, 1.0);
  make(&Curve::y, n, 0.0);
  return curves;
}

double relative(LD got, LD want, LD scale = 0) {
  scale = std::max(scale, std::fabs(want));
  if (scale == 0) return static_cast<double>(std::fabs(got));
  return static_cast<double>(std::fabs(got - want) / scale);
}

// The two-sided 95 % and 90 % normal quantiles (mpmath, 50 digits).
constexpr double z95 = 1.959963984540054, z90 = 1.6448536269514722;

TEST(Delong, AgreesWithTheDefinitionOnRandomCurves) {
  std::mt19937_64 rng(20261217);
  double worst = 0;
  // Relative to the quantity, or to the scale its rounding comes from where
  // that is larger: a covariance near 0 to the two standard errors, an
  // interval's end near 0 to its half-width.
  auto check = [&](double got, LD want, const char* what, int trial, LD scale = 0) {
    const double rel = relative(got, want, scale);
    worst = std::max(worst, rel);
    EXPECT_LE(rel, 1e-12) << what << " in trial " << trial << ": " << got << " against " << static_cast<double>(want);
  };
  for (int trial = 0; trial < 240; ++trial) {
    const std::size_t k = 2 + trial % 4;
    const std::size_t m = 2 + rng() % 60, n = 2 + rng() % 60;
    const int levels = trial % 3 == 0 ? 0 : static_cast<int>(2 + trial % 7);  // a third without ties
    const std::vector<Curve> curves = random_curves(rng, k, m, n, levels);
    const Definition want = definition(curves);
    const DelongCovariance got = fast(curves);
    for (std::size_t r = 0; r < k; ++r) {
      check(got.auc(r), want.auc[r], "AUC", trial);
      for (std::size_t s = 0; s < k; ++s) {
        if (std::min(want.s[r][r], want.s[s][s]) < 1e-30L)
          EXPECT_EQ(got.covariance(r, s), 0.0L) << "trial " << trial;
        else
          check(static_cast<double>(got.covariance(r, s)), want.s[r][s], "covariance", trial,
                std::sqrt(want.s[r][r] * want.s[s][s]));
      }
      const double conf = trial % 2 ? 0.95 : 0.9, z = trial % 2 ? z95 : z90;
      const AucEstimate e = auc_estimate(got, r, conf);
      const LD se = std::sqrt(want.s[r][r]);
      if (want.s[r][r] < 1e-30L) {  // a score without variance: exactly 0, not the sums' rounding
        EXPECT_EQ(e.se, 0.0) << "trial " << trial;
        continue;
      }
      check(e.se, se, "standard error", trial);
      check(e.ci.lo, std::max(0.0L, want.auc[r] - z * se), "interval's lower end", trial, z * se);
      check(e.ci.hi, std::min(1.0L, want.auc[r] + z * se), "interval's upper end", trial, z * se);
    }
    for (std::size_t a = 0; a < k; ++a)
      for (std::size_t b = a + 1; b < k; ++b) {
        const DifferenceTest t = paired_difference(got, a, b, 0.95);
        const LD diff = want.auc[a] - want.auc[b];
        const LD se = std::sqrt(want.s[a][a] + want.s[b][b] - 2 * want.s[a][b]);
        if (want.s[a][a] + want.s[b][b] - 2 * want.s[a][b] < 1e-30L) continue;
        check(t.se, se, "standard error of the difference", trial);
        check(t.z, diff / se, "z", trial);
        check(t.ci.lo, std::max(-1.0L, diff - z95 * se), "difference's interval", trial, z95 * se);
        check(t.ci.hi, std::min(1.0L, diff + z95 * se), "difference's interval", trial, z95 * se);
        EXPECT_NEAR(t.p.value, std::erfc(std::fabs(static_cast<double>(diff / se)) / std::sqrt(2.0)), 1e-10 * t.p.value + 1e-300);
      }
    const EqualAucTest chi = equal_auc_test(got);
    ASSERT_TRUE(chi.defined) << "trial " << trial;
    EXPECT_EQ(chi.df, static_cast<int>(k - 1));
    check(chi.chi2, definition_chi2(want), "chi-square", trial);
  }
  std::printf("largest relative difference from the definition: %.3g\n", worst);
  RecordProperty("largest_relative_difference", std::to_string(worst));
}

TEST(Delong, UnpairedTestAddsTheTwoVariances) {
  std::mt19937_64 rng(7);
  const std::vector<Curve> g1 = random_curves(rng, 1, 40, 25, 5), g2 = random_curves(rng, 1, 17, 33, 0);
  const Definition d1 = definition(g1), d2 = definition(g2);
  const DifferenceTest t = unpaired_difference(fast(g1), 0, fast(g2), 0, 0.95);
  const LD diff = d1.auc[0] - d2.auc[0], se = std::sqrt(d1.s[0][0] + d2.s[0][0]);
  EXPECT_LE(relative(t.difference, diff), 1e-12);
  EXPECT_LE(relative(t.se, se), 1e-12);
  EXPECT_LE(relative(t.z, diff / se), 1e-12);
}

TEST(Delong, SmallFixtureByHand) {
  // Events 3, 2, 2 against non-events 2, 1: ψ rows (1, 1), (½, 1), (½, 1);
  // AUC = 5/6; V10 = (1, ¾, ¾), V01 = (2/3, 1).
  const std::vector<Curve> c = {{{3, 2, 2}, {2, 1}}};
  const DelongCovariance d = fast(c);
  EXPECT_DOUBLE_EQ(d.auc(0), 5.0 / 6);
  // S10 = ((1/6)² + 2·(1/12)²)/2 = 1/48; S01 = ((1/6)² + (1/6)²)/1 = 1/18.
  EXPECT_NEAR(static_cast<double>(d.covariance(0, 0)), 1.0 / 48 / 3 + 1.0 / 18 / 2, 1e-16);
}

TEST(Delong, ZeroVarianceGivesAPointAndNoTest) {
  // Perfect separation: every component is 1, the variance 0.
  const std::vector<Curve> c = {{{5, 6, 7}, {1, 2, 3}}, {{5, 6, 7}, {1, 2, 3}}, {{1, 1, 1}, {1, 1, 1}}};
  const DelongCovariance d = fast(c);
  const AucEstimate e = auc_estimate(d, 0, 0.95);
  EXPECT_EQ(e.auc, 1.0);
  EXPECT_EQ(e.se, 0.0);
  EXPECT_EQ(e.ci.lo, 1.0);
  EXPECT_EQ(e.ci.hi, 1.0);
  const DifferenceTest same = paired_difference(d, 0, 1, 0.95);
  EXPECT_FALSE(same.defined());
  EXPECT_EQ(same.difference, 0.0);
  EXPECT_TRUE(std::isnan(same.z));
  EXPECT_TRUE(std::isnan(same.p.value));
  // A score constant over all cases: AUC ½, no variance either.
  const DifferenceTest constant = paired_difference(d, 0, 2, 0.95);
  EXPECT_EQ(constant.difference, 0.5);
  EXPECT_FALSE(constant.defined());
  EXPECT_EQ(constant.ci.lo, 0.5);
  EXPECT_EQ(constant.ci.hi, 0.5);
  EXPECT_FALSE(equal_auc_test(d).defined);
}

TEST(Delong, SingularCovarianceMakesTheChiSquareUndefined) {
  std::mt19937_64 rng(3);
  std::vector<Curve> c = random_curves(rng, 2, 30, 30, 0);
  c.push_back(c[0]);  // the first score once more
  EXPECT_FALSE(equal_auc_test(fast(c)).defined);
}

TEST(Delong, BadInputs) {
  EXPECT_THROW(fast({{{}, {1, 2}}}), DelongError);
  EXPECT_THROW(fast({{{1, 2}, {3}}, {{1}, {3}}}), DelongError);
  EXPECT_THROW(fast({{{1, std::nan("")}, {3}}}), DelongError);
  // One event: the components' sample variance has no divisor.
  const AucEstimate one = auc_estimate(fast({{{1}, {0, 2}}}), 0, 0.95);
  EXPECT_EQ(one.auc, 0.5);
  EXPECT_TRUE(std::isnan(one.se));
  for (double conf : {0.0, 1.0, -0.5, 1.5, std::nan("")}) EXPECT_THROW(two_sided_quantile(conf), std::invalid_argument) << conf;
  EXPECT_NEAR(two_sided_quantile(0.95), z95, 1e-15);
}

// Tails against mpmath at 50 digits: value and base-10 logarithm.
struct TailCase {
  double x;
  int df;  // 0: the normal two-sided tail of z = x
  double value, log10;
};
const TailCase tails[] = {
    {0.5, 0, 0.61707507745197379272, -0.20966199360125957926},
    {1.959963984540054, 0, 0.050000000000000027531, -1.3010299956639809561},
    {5, 0, 5.7330314375838782335e-7, -6.2416156767266733011},
    {10, 0, 1.5239706048321052132e-23, -22.817023409822094699},
    {37.5, 0, 9.2107060191639096877e-308, -307.03570707898065654},
    {38.5, 0, 0, -323.55031107281543441},  // a subnormal: the value is not checked
    {40, 0, 0, -349.13597646368186089},
    {150, 0, 0, -4888.0870919089865981},
    {152, 0, 0, -5019.2497772681633667},  // beyond the long doubles: the series
    {200, 0, 0, -8688.2887388558991567},
    {10000, 0, 0, -21714728.193222534241},
    {3, 1, 0.083264516663550401855, -1.0795400346112236207},
    {50, 2, 1.3887943864964020595e-11, -10.857362047581295691},
    {30, 19, 0.051798458893023873606, -1.2856831611855019563},
    {1500, 5, 0, -321.53103743304024354},
    {23000, 2, 0, -4994.386541887396018},
    {25000, 19, 0, -5398.9336062848107552},
    {1e6, 3, 0, -217144.33901113013507},
};

TEST(Delong, TailsNeverASilentZero) {
  for (const TailCase& c : tails) {
    const Tail t = c.df == 0 ? normal_two_sided_tail(c.x) : chi_squared_tail(c.x, c.df);
    EXPECT_LE(relative(t.log10, c.log10), 1e-14) << c.x << " df " << c.df;
    if (c.value > 0) {
      EXPECT_LE(relative(t.value, c.value), 1e-14) << c.x << " df " << c.df;
      EXPECT_FALSE(t.below_doubles());
    } else {
      EXPECT_TRUE(t.below_doubles()) << c.x << " df " << c.df;
    }
  }
  EXPECT_EQ(normal_two_sided_tail(0).value, 1.0);
  EXPECT_EQ(normal_two_sided_tail(-5).value, normal_two_sided_tail(5).value);
}

}  // namespace
}  // namespace tarvek::engine
