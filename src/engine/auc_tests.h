// AUC tests: DeLong's interval of an AUC, the paired and unpaired tests of two AUCs and the
// chi-square test that k AUCs are equal, with tails that never round to a silent 0. Used by
// tarvek-batch's comparison of curves. Guarantees: a test whose standard error is 0 (or whose
// covariance is singular) is marked undefined with NaN values, never divided by 0.
#pragma once

#include <cstddef>
#include <limits>

#include "engine/delong.h"

namespace tarvek::engine {

inline constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// A tail probability. `value` is the double nearest to it (0 when it lies
// below the doubles); `log10` its base-10 logarithm, kept at any size.
struct Tail {
  double value = not_a_number;
  double log10 = not_a_number;
  // Below the smallest normal double: only `log10` holds all its digits.
  bool below_doubles() const { return value < std::numeric_limits<double>::min(); }
};

struct Interval {
  double lo = not_a_number, hi = not_a_number;
};

struct AucEstimate {
  double auc = not_a_number;
  double se = not_a_number;  // DeLong's standard error
  Interval ci;               // cut to [0, 1]; a point when se is 0
};

struct DifferenceTest {
  double difference = not_a_number;  // AUC(a) − AUC(b)
  double se = not_a_number;
  double z = not_a_number;           // NaN when se is 0 or unknown
  Tail p;                            // two-sided
  Interval ci;                       // cut to [−1, 1]; a point when se is 0
  bool defined() const { return se > 0; }
};

struct EqualAucTest {
  double chi2 = not_a_number;
  int df = 0;
  Tail p;
  bool defined = false;  // false: the contrasts' covariance is singular
};

// The normal quantile z with P(|Z| <= z) = conf_level; throws
// std::invalid_argument unless 0 < conf_level < 1.
double two_sided_quantile(double conf_level);

// P(|Z| >= |z|) for a standard normal Z: erfc(|z|/√2), carried in extended
// precision and by its asymptotic series where even that underflows.
Tail normal_two_sided_tail(double z);

// P(X >= x) for X chi-square with `df` degrees of freedom (the regularised
// upper incomplete gamma function), by the same rules.
Tail chi_squared_tail(double x, int df);

AucEstimate auc_estimate(const DelongCovariance& d, std::size_t r, double conf_level);

// The paired test of curves a and b over the same cases.
DifferenceTest paired_difference(const DelongCovariance& d, std::size_t a, std::size_t b, double conf_level);

// Curve r1 of one group against curve r2 of another, independent group:
// the variance of the difference is the sum of the two variances.
DifferenceTest unpaired_difference(const DelongCovariance& g1, std::size_t r1, const DelongCovariance& g2,
                                   std::size_t r2, double conf_level);

// That all k >= 2 AUCs are equal: the successive differences d and their
// covariance M give d' M⁻¹ d, chi-square with k − 1 degrees of freedom.
EqualAucTest equal_auc_test(const DelongCovariance& d);

}  // namespace tarvek::engine
