#include "engine/precise_tail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "engine/u_count_tail.h"
#include "engine/u_saddle_point_tail.h"

namespace tarvek::engine {

namespace {

// The grid count k (AUC k/(P·Q)) that `a` stands for; P·Q + 1 above 1.
std::int64_t grid_count(double a, std::int64_t pq) {
  if (a > 1) return pq + 1;
  if (a <= 0) return 0;
  // a·P·Q in long double is off by at most 2^-64 of itself, far inside the
  // snapping distance, so a value that is not snapped is rounded up rightly.
  const long double x = static_cast<long double>(a) * static_cast<long double>(pq);
  const long double nearest = std::round(x);
  const long double snap = std::min(1e-9L * static_cast<long double>(pq), 0.25L);
  if (std::abs(x - nearest) <= snap) return static_cast<std::int64_t>(nearest);
  return static_cast<std::int64_t>(std::ceil(x));
}

struct LogTail {
  double log = 0;  // natural logarithm
  bool exact = true;
};

// log P(U <= v) for 0 <= v < P·Q/2 in the normal regime, m <= n.
LogTail log_lower_tail(std::int64_t m, std::int64_t n, std::int64_t v) {
  if (m == 1) return {std::log(static_cast<double>(v + 1) / static_cast<double>(n + 1)), true};
  if (u_count_affordable(m, n, v))
    if (const std::optional<double> exact = log_u_lower_tail_exact(m, n, v)) return {*exact, true};
  return {log_u_lower_tail_saddle_point(m, n, v), false};
}

// The exact regime: whole-number counts, divided once.
PreciseTail counted_tail(const NullDistribution& d, std::int64_t v) {
  std::uint64_t below = 0;  // whole numbers below C(58, 29): no rounding, no overflow
  for (std::int64_t u = 0; u <= v; ++u) below += d.freq[static_cast<std::size_t>(u + 1)];
  const long double p = static_cast<long double>(below) / static_cast<long double>(d.sumAS62);
  return {static_cast<double>(p), static_cast<double>(std::log10(p)), true};
}

}  // namespace

PreciseTail precise_tail(const NullDistribution& dist, double a) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (std::isnan(a)) return {nan, nan, true};
  const std::int64_t pq = dist.p * dist.q;
  // AUC' > k/(P·Q) means U' = P·Q - K' <= P·Q - k - 1.
  const std::int64_t v = pq - grid_count(a, pq) - 1;
  if (v < 0) return {0.0, -std::numeric_limits<double>::infinity(), true};
  if (dist.approx_case == 0) return counted_tail(dist, v);
  const std::int64_t m = std::min(dist.p, dist.q), n = std::max(dist.p, dist.q);
  if (2 * v + 1 < pq) {
    const LogTail t = log_lower_tail(m, n, v);
    return {std::exp(t.log), t.log / std::numbers::ln10, t.exact};
  }
  // The upper tail: by symmetry P(U <= v) = 1 - P(U <= P·Q - v - 1), whose
  // second term is the smaller tail.
  const LogTail t = log_lower_tail(m, n, pq - v - 1);
  const double log_tail = std::log1p(-std::exp(t.log));
  return {-std::expm1(t.log), log_tail / std::numbers::ln10, t.exact};
}

double precise_p_value(const NullDistribution& dist, double a) { return precise_tail(dist, a).value; }

}  // namespace tarvek::engine
