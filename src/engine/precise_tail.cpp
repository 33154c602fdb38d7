#include "engine/precise_tail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarvek::engine {

namespace {

// The orderings whose U count is below that of the grid AUC found as
// calc_p_value finds it: those are the ones whose AUC lies above it.
double exact_tail(const NullDistribution& d, double a) {
  const auto first = d.auc1.begin() + 2;
  const auto last = d.auc1.begin() + 2 + d.p * d.q;
  const auto end_of_prefix = std::partition_point(first, last, [a](double v) { return v >= a; });
  const auto i = static_cast<std::size_t>(end_of_prefix - d.auc1.begin() - 1);
  std::uint64_t above = 0;  // whole numbers below C(58, 29): no rounding, no overflow
  for (std::size_t j = 1; j < i; ++j) above += d.freq[j];
  // Both counts are exact in a long double's 64-bit significand; the one
  // division rounds, and so does the step to double.
  return static_cast<double>(static_cast<long double>(above) / static_cast<long double>(d.sumAS62));
}

// Upper tail of the normal distribution with mean 1/2: erfc(z)/2 with
// z = (a - 1/2) / (sqrt(2)·s). In double, z carries a few rounding errors,
// which erfc's slope (about 2·z·z relative per unit of z at the far tail)
// would turn into an error of 1e-13 near 1e-300; in long double they cost
// less than the final rounding.
double normal_tail(const NullDistribution& d, double a) {
  // P + Q + 1 and 12·P·Q are whole numbers below 2^64: exact in a long double.
  const long double p = static_cast<long double>(d.p), q = static_cast<long double>(d.q);
  const long double s = std::sqrt((p + q + 1.0L) / (12.0L * p * q));
  const long double z = (static_cast<long double>(a) - 0.5L) / (std::sqrt(2.0L) * s);
  return static_cast<double>(std::erfc(z) / 2.0L);
}

}  // namespace

double precise_p_value(const NullDistribution& dist, double a) {
  if (std::isnan(a)) return std::numeric_limits<double>::quiet_NaN();
  return dist.approx_case == 1 ? normal_tail(dist, a) : exact_tail(dist, a);
}

}  // namespace tarvek::engine
