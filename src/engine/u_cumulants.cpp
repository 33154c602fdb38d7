#include "engine/u_cumulants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/engine_error.h"

namespace tarvek::engine {

namespace {

// h(x) = log((e^x - 1)/x) and its first two derivatives, for x < 0. Near 0
// the closed forms cancel; there the Bernoulli series of x/(e^x - 1) is used,
// whose terms beyond those kept are below 1e-20 for |x| < 0.1.
struct H {
  double h, h1, h2;
};

H h_of(double x) {
  if (x > -0.1) {
    const double x2 = x * x;
    return {x / 2 + x2 / 24 - x2 * x2 / 2880 + x2 * x2 * x2 / 181440 - x2 * x2 * x2 * x2 / 9676800,
            0.5 + x / 12 - x * x2 / 720 + x * x2 * x2 / 30240 - x * x2 * x2 * x2 / 1209600,
            1.0 / 12 - x2 / 240 + x2 * x2 / 6048 - x2 * x2 * x2 / 172800 + x2 * x2 * x2 * x2 / 5322240};
  }
  const double em1 = std::expm1(x);          // in (-1, 0)
  const double s = 2 * std::sinh(x / 2);     // e^(x/2) - e^(-x/2)
  return {std::log(em1 / x), -1 / std::expm1(-x) - 1 / x, 1 / (x * x) - 1 / (s * s)};
}

using Terms = std::array<double, 3>;

// The three summands of K, K', K'' at a real i >= 1 (the sum's variable,
// continued between whole numbers for the Euler-Maclaurin part).
Terms terms(double i, double n, double t) {
  const double a = n + i;
  const H top = h_of(a * t);
  const H bottom = h_of(i * t);
  return {top.h - bottom.h, a * top.h1 - i * bottom.h1, a * a * top.h2 - i * i * bottom.h2};
}

void add(Terms& to, const Terms& x, double w) {
  for (int k = 0; k < 3; ++k) to[k] += w * x[k];
}

// 16-point Gauss-Legendre on [-1, 1]: nodes and weights, positive half.
constexpr double gl_x[8] = {0.0950125098376374, 0.2816035507792589, 0.4580167776572274, 0.6178762444026438,
                            0.7554044083550030, 0.8656312023878318, 0.9445750230732326, 0.9894009349916499};
constexpr double gl_w[8] = {0.1894506104550685, 0.1826034150449236, 0.1691565193950025, 0.1495959888165767,
                            0.1246289712555339, 0.0951585116824928, 0.0622535239386479, 0.0271524594117541};

// Integral of the summands over [lo, hi]. Every singularity of the summands
// lies on the line Re(i) = 0 or Re(i) = -n, so panels that grow by half
// their start keep each one at least five half-widths away, and 16 points
// per panel reach the double's precision.
Terms integral(double lo, double hi, double n, double t) {
  Terms sum{};
  for (double a = lo; a < hi;) {
    const double b = std::min(hi, a * 1.5);
    const double mid = (a + b) / 2, half = (b - a) / 2;
    for (int k = 0; k < 8; ++k) {
      add(sum, terms(mid - half * gl_x[k], n, t), half * gl_w[k]);
      add(sum, terms(mid + half * gl_x[k], n, t), half * gl_w[k]);
    }
    a = b;
  }
  return sum;
}

constexpr std::int64_t direct_terms = 2048;

}  // namespace

UCumulants u_cumulants(std::int64_t m, std::int64_t n, double t) {
  const double dn = static_cast<double>(n);
  Terms sum{};
  const std::int64_t head = m <= 2 * direct_terms ? m : direct_terms;
  for (std::int64_t i = 1; i <= head; ++i) add(sum, terms(static_cast<double>(i), dn, t), 1.0);
  if (head < m) {
    // Euler-Maclaurin with midpoints: sum_{i=a..m} f(i) = integral of f over
    // [a - 1/2, m + 1/2] - (f'(m + 1/2) - f'(a - 1/2))/24 + ...; the next
    // term, 7/5760 of f''', is below 1e-15 of the sum beyond i = 2048.
    const double lo = static_cast<double>(head) + 0.5, hi = static_cast<double>(m) + 0.5;
    add(sum, integral(lo, hi, dn, t), 1.0);
    const Terms up_hi = terms(hi + 0.5, dn, t), down_hi = terms(hi - 0.5, dn, t);
    const Terms up_lo = terms(lo + 0.5, dn, t), down_lo = terms(lo - 0.5, dn, t);
    for (int k = 0; k < 3; ++k) sum[k] -= ((up_hi[k] - down_hi[k]) - (up_lo[k] - down_lo[k])) / 24;
  }
  return {sum[0], sum[1], sum[2]};
}

double u_saddle_point(std::int64_t m, std::int64_t n, double x) {
  const double dm = static_cast<double>(m), dn = static_cast<double>(n);
  const double mean = dm * dn / 2, var = dm * dn * (dm + dn + 1) / 12;
  // K' rises from 0 (t -> -inf) to the mean (t = 0): Newton's steps, kept
  // inside a shrinking bracket, from the normal approximation's guess.
  double lo = -745, hi = 0;
  double t = std::clamp((x - mean) / var, -1.0, -1e-300);
  for (int pass = 0; pass < 200; ++pass) {
    const UCumulants c = u_cumulants(m, n, t);
    const double f = c.k1 - x;
    if (f > 0)
      hi = t;
    else
      lo = t;
    if (std::abs(f) <= 1e-14 * x) return t;
    double next = t - f / c.k2;
    if (!(next > lo && next < hi)) next = (lo + hi) / 2;
    if (std::abs(next - t) <= 1e-15 * std::abs(t)) return next;
    t = next;
  }
  throw EngineError("the saddle point of the U count for m = " + std::to_string(m) + ", n = " +
                    std::to_string(n) + " at " + std::to_string(x) + " did not settle");
}

}  // namespace tarvek::engine
