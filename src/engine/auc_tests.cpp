#include "engine/auc_tests.h"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace tarvek::engine {

namespace {

constexpr long double ln10 = 2.302585092994045684017991454684364208L;

// Below the long doubles' normal range the tails come from their series.
constexpr long double smallest_long = std::numeric_limits<long double>::min();

Tail tail_from(long double p, long double ln_p) {
  Tail t;
  t.value = static_cast<double>(p);
  t.log10 = static_cast<double>(ln_p / ln10);
  return t;
}

// ln erfc(x) for large x (beyond about 106, where erfc leaves the long
// doubles): −x² − ln(x·√π) + ln(1 − 1/(2x²) + 3/(2x²)² − 15/(2x²)³ ...);
// Abramowitz & Stegun 7.1.23. Eight terms are far below the last digit.
long double ln_erfc_series(long double x) {
  const long double u = 1 / (2 * x * x);
  long double term = 1, sum = 1;
  for (int j = 1; j <= 8; ++j) {
    term *= -(2 * j - 1) * u;
    sum += term;
  }
  return -x * x - std::log(x) - 0.5L * std::log(std::numbers::pi_v<long double>) + std::log(sum);
}

// ln Q(a, x) for large x: (a − 1)·ln x − x − ln Γ(a) + ln Σ_j (a−1)···(a−j)/x^j,
// the asymptotic series of Γ(a, x) (Abramowitz & Stegun 6.5.32); it ends for
// whole a and shrinks fast for the a <= 10 and x > 11000 it serves.
long double ln_gamma_q_series(long double a, long double x) {
  long double term = 1, sum = 1;
  for (int j = 1; j <= 40; ++j) {
    term *= (a - j) / x;
    sum += term;
    if (term == 0 || std::fabs(term) < 1e-22L * sum) break;
  }
  return (a - 1) * std::log(x) - x - boost::math::lgamma(a) + std::log(sum);
}

Interval cut(long double mid, long double half, long double lo, long double hi) {
  return {static_cast<double>(std::clamp(mid - half, lo, hi)), static_cast<double>(std::clamp(mid + half, lo, hi))};
}

DifferenceTest difference_test(long double difference, long double variance, double conf_level) {
  DifferenceTest t;
  t.difference = static_cast<double>(difference);
  if (std::isnan(variance)) return t;
  const long double se = std::sqrt(std::max(variance, 0.0L));
  t.se = static_cast<double>(se);
  t.ci = cut(difference, two_sided_quantile(conf_level) * se, -1, 1);
  if (se > 0) {
    t.z = static_cast<double>(difference / se);
    t.p = normal_two_sided_tail(t.z);
  }
  return t;
}

}  // namespace

double two_sided_quantile(double conf_level) {
  if (!(conf_level > 0 && conf_level < 1))
    throw std::invalid_argument("the confidence level must lie between 0 and 1");
  const boost::math::normal_distribution<long double> unit;
  return static_cast<double>(boost::math::quantile(boost::math::complement(unit, (1.0L - conf_level) / 2)));
}

Tail normal_two_sided_tail(double z) {
  if (std::isnan(z)) return {};
  const long double x = std::fabs(static_cast<long double>(z)) / std::numbers::sqrt2_v<long double>;
  const long double p = boost::math::erfc(x);
  if (p >= smallest_long) return tail_from(p, std::log(p));
  return tail_from(0, ln_erfc_series(x));
}

Tail chi_squared_tail(double x, int df) {
  if (std::isnan(x) || df < 1) return {};
  if (x <= 0) return tail_from(1, 0);
  const long double a = df / 2.0L, half = static_cast<long double>(x) / 2;
  const long double p = boost::math::gamma_q(a, half);
  if (p >= smallest_long) return tail_from(p, std::log(p));
  return tail_from(0, ln_gamma_q_series(a, half));
}

AucEstimate auc_estimate(const DelongCovariance& d, std::size_t r, double conf_level) {
  AucEstimate e;
  const long double auc = static_cast<long double>(d.c_sum[r]) / (2.0L * d.m * d.n);
  e.auc = static_cast<double>(auc);
  const long double variance = d.covariance(r, r);
  if (std::isnan(variance)) return e;
  const long double se = std::sqrt(std::max(variance, 0.0L));
  e.se = static_cast<double>(se);
  e.ci = cut(auc, two_sided_quantile(conf_level) * se, 0, 1);
  return e;
}

DifferenceTest paired_difference(const DelongCovariance& d, std::size_t a, std::size_t b, double conf_level) {
  std::vector<int> w(d.k, 0);
  w[a] += 1;
  w[b] -= 1;
  const long double difference = static_cast<long double>(d.contrast_sum(w)) / (2.0L * d.m * d.n);
  return difference_test(difference, d.contrast_covariance(w, w), conf_level);
}

DifferenceTest unpaired_difference(const DelongCovariance& g1, std::size_t r1, const DelongCovariance& g2,
                                   std::size_t r2, double conf_level) {
  const long double a1 = static_cast<long double>(g1.c_sum[r1]) / (2.0L * g1.m * g1.n);
  const long double a2 = static_cast<long double>(g2.c_sum[r2]) / (2.0L * g2.m * g2.n);
  return difference_test(a1 - a2, g1.covariance(r1, r1) + g2.covariance(r2, r2), conf_level);
}

EqualAucTest equal_auc_test(const DelongCovariance& d) {
  EqualAucTest t;
  if (d.k < 2) return t;
  const std::size_t q = d.k - 1;
  t.df = static_cast<int>(q);
  // Row u of the contrast: AUC_u − AUC_(u+1).
  std::vector<std::vector<int>> rows(q, std::vector<int>(d.k, 0));
  std::vector<long double> diff(q);
  for (std::size_t u = 0; u < q; ++u) {
    rows[u][u] = 1;
    rows[u][u + 1] = -1;
    diff[u] = static_cast<long double>(d.contrast_sum(rows[u])) / (2.0L * d.m * d.n);
  }
  std::vector<long double> m(q * q);
  long double largest = 0;
  for (std::size_t u = 0; u < q; ++u)
    for (std::size_t v = 0; v < q; ++v) {
      m[u * q + v] = d.contrast_covariance(rows[u], rows[v]);
      if (std::isnan(m[u * q + v])) return t;
    }
  for (std::size_t u = 0; u < q; ++u) largest = std::max(largest, m[u * q + u]);
  // Cholesky, M = L·L'; a pivot that is no longer clearly positive means two
  // contrasts (or one) carry no variance of their own: the test is undefined.
  for (std::size_t j = 0; j < q; ++j) {
    long double pivot = m[j * q + j];
    for (std::size_t s = 0; s < j; ++s) pivot -= m[j * q + s] * m[j * q + s];
    if (!(pivot > 1e-12L * largest)) return t;
    const long double l = std::sqrt(pivot);
    m[j * q + j] = l;
    for (std::size_t i = j + 1; i < q; ++i) {
      long double v = m[i * q + j];
      for (std::size_t s = 0; s < j; ++s) v -= m[i * q + s] * m[j * q + s];
      m[i * q + j] = v / l;
    }
  }
  // chi² = |L⁻¹ d|², by forward substitution.
  long double chi2 = 0;
  for (std::size_t i = 0; i < q; ++i) {
    long double v = diff[i];
    for (std::size_t s = 0; s < i; ++s) v -= m[i * q + s] * diff[s];
    diff[i] = v / m[i * q + i];
    chi2 += diff[i] * diff[i];
  }
  t.chi2 = static_cast<double>(chi2);
  t.p = chi_squared_tail(t.chi2, t.df);
  t.defined = true;
  return t;
}

}  // namespace tarvek::engine
