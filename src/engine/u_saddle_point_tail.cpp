#include "engine/u_saddle_point_tail.h"

#include <cmath>
#include <numbers>

#include "engine/u_cumulants.h"

namespace tarvek::engine {

namespace {

// Phi(-x)/phi(x) - 1/x for x >= 5, the Mills ratio less its leading term,
// which would cancel against 1/w. Long double holds Phi(-x) to x = 150;
// beyond, the asymptotic series' terms fall by 1/50 000 or more each.
long double mills_less_leading(long double x) {
  if (x <= 150) {
    const long double tail = std::erfc(x / std::numbers::sqrt2_v<long double>) / 2;
    const long double density = std::exp(-x * x / 2) / std::sqrt(2 * std::numbers::pi_v<long double>);
    return tail / density - 1 / x;
  }
  const long double x2 = x * x;
  long double term = -1 / (x * x2), sum = 0;
  for (int k = 1; k < 8; ++k) {
    sum += term;
    term *= -(2 * k + 1) / x2;
  }
  return sum;
}

}  // namespace

double log_u_lower_tail_saddle_point(std::int64_t m, std::int64_t n, std::int64_t v) {
  const double dm = static_cast<double>(m), dn = static_cast<double>(n);
  const double x = static_cast<double>(v) + 0.5;
  if (x >= dm * dn / 2) return std::log(0.5);  // v + 1/2 is the centre: exactly one half
  const double s = u_saddle_point(m, n, x);
  const UCumulants c = u_cumulants(m, n, s);
  const double w = -std::sqrt(std::max(0.0, 2 * (s * x - c.k0)));
  const double u = 2 * std::sinh(s / 2) * std::sqrt(c.k2);
  if (w > -1e-3) {
    // Near the centre 1/w - 1/u tends to 0 and both terms cancel.
    return std::log(std::erfc(-w / std::numbers::sqrt2) / 2);
  }
  if (w > -5) {
    const double phi = std::exp(-w * w / 2) / std::sqrt(2 * std::numbers::pi);
    return std::log(std::erfc(-w / std::numbers::sqrt2) / 2 + phi * (1 / w - 1 / u));
  }
  // Phi(w) + phi(w)·(1/w - 1/u) = phi(w)·(Mills(|w|) - 1/|w| + 1/|u|), all terms
  // kept apart from the exponential so that no tail underflows.
  const long double bracket = mills_less_leading(-static_cast<long double>(w)) - 1.0L / static_cast<long double>(u);
  return static_cast<double>(-static_cast<long double>(w) * w / 2 -
                             std::log(std::sqrt(2 * std::numbers::pi_v<long double>)) + std::log(bracket));
}

}  // namespace tarvek::engine
