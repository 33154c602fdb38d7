#include "engine/null_distribution.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/engine_error.h"
#include "engine/limits.h"

namespace tarvek::engine {

namespace {

void check_count(const char* name, std::int64_t v) {
  if (v < 1 || v > max_count)
    throw EngineError(std::string(name) + " must be a whole number from 1 to " +
                      std::to_string(max_count) + "; got " + std::to_string(v) + ".");
}

// AS 62: Dinneen & Blakesley, Applied Statistics 22 (1973) 269-273.
// Frequencies of the Mann-Whitney U count, built up one element of the
// smaller group at a time; `work` carries the frequencies that shift by iq.
void fill_exact(NullDistribution& d) {
  const std::int64_t m = std::min(d.p, d.q);
  const std::int64_t n = std::max(d.p, d.q);
  const std::int64_t pq = d.p * d.q;
  auto& freq = d.freq;
  std::array<std::uint64_t, exact_table_size> work{};

  for (std::int64_t i = 1; i <= n + 1; ++i) freq[i] = 1;
  for (std::int64_t i = n + 2; i <= pq + 1; ++i) freq[i] = 0;

  work[1] = 0;
  std::int64_t iq = n;
  std::uint64_t t = 0;
  for (std::int64_t i = 2; i <= m; ++i) {
    work[i] = 0;
    iq += n;
    std::int64_t q1 = iq + 2;
    const std::int64_t l = 1 + iq / 2;
    std::int64_t w = i;
    for (std::int64_t j = 1; j <= l; ++j) {
      ++w;
      --q1;
      t = freq[j] + work[j];
      freq[j] = t;
      work[w] = t - freq[q1];  // never negative: freq[q1] <= t by construction
      freq[q1] = t;
    }
  }

  std::uint64_t total = 0;
  for (std::int64_t i = 1; i <= pq + 1; ++i) total += freq[i];
  d.sumAS62 = total;

  // Every total up to C(58, 29) is exact as a double, so each pdf is the
  // correctly rounded quotient of two whole numbers.
  const double sum = static_cast<double>(total);
  const double dpq = static_cast<double>(pq);
  d.cdf[1] = 1.0;
  for (std::int64_t i = 1; i <= pq + 1; ++i) {
    d.pdf[i] = static_cast<double>(freq[i]) / sum;
    d.auc1[i] = 1.0 - (static_cast<double>(i - 1) / dpq);
    d.cdf[i + 1] = d.cdf[i] - d.pdf[i];
    if (d.cdf[i] >= 0.9) d.auccr[1] = d.auc1[i];
    if (d.cdf[i] >= 0.95) d.auccr[2] = d.auc1[i];
    if (d.cdf[i] >= 0.99) d.auccr[3] = d.auc1[i];
  }
}

void fill_normal(NullDistribution& d) {
  const double p = static_cast<double>(d.p);
  const double q = static_cast<double>(d.q);
  const double pq = static_cast<double>(d.p * d.q);
  d.s = std::sqrt(((1.0 / q) + (1.0 / p)) + (1.0 / pq)) / std::sqrt(12.0);
  // Upper 10 %, 5 % and 1 % quantiles of the standard normal, used exactly as
  // written (2.3264, not the 2.3263 that rounding 2.32635 would give).
  d.auccr[1] = 0.5 + (1.2816 * d.s);
  d.auccr[2] = 0.5 + (1.6449 * d.s);
  // With min(P, Q) = 1 the 1 % value would exceed 1.
  d.auccr[3] = std::min(0.5 + (2.3264 * d.s), 0.99999999999999);
}

}  // namespace

bool uses_normal_approximation(std::int64_t p, std::int64_t q) {
  return std::max(p, q) >= 30 && p + q >= 40;
}

NullDistribution calc_null_distribution(std::int64_t p, std::int64_t q) {
  check_count("P", p);
  check_count("Q", q);
  NullDistribution d;
  d.p = p;
  d.q = q;
  d.approx_case = uses_normal_approximation(p, q) ? 1 : 0;
  if (d.approx_case == 0)
    fill_exact(d);
  else
    fill_normal(d);
  return d;
}

double calc_p_value(const NullDistribution& dist, double a) {
  // An AUC that is not a number (a missing value in a data file) has no
  // p-value; the grid lookup below would otherwise report it as 0.
  if (std::isnan(a)) return std::numeric_limits<double>::quiet_NaN();
  if (dist.approx_case == 1) {
    const double valy = (std::erf(((a - 0.5) / std::sqrt(2.0)) / dist.s) + 1) / 2;
    return 1 - valy;
  }
  // The scan keeps cdf at the largest i >= 2 with auc1[i] >= a. auc1 falls
  // strictly, so those i form a prefix of 2 ... P·Q + 1 and bisection finds
  // its end.
  const auto first = dist.auc1.begin() + 2;
  const auto last = dist.auc1.begin() + 2 + dist.p * dist.q;
  const auto end_of_prefix = std::partition_point(first, last, [a](double v) { return v >= a; });
  const auto i = end_of_prefix - dist.auc1.begin() - 1;  // 1 when the prefix is empty
  const double valy = dist.cdf[static_cast<std::size_t>(i)];
  return 1 - valy;
}

}  // namespace tarvek::engine
