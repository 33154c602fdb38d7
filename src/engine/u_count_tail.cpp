#include "engine/u_count_tail.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

#include "engine/u_cumulants.h"

namespace tarvek::engine {

namespace {

// Values far below the tail's scale are flushed to zero rather than carried
// as subnormals, which cost a hundred times more per operation; they are at
// most 2.2e-308 of the largest value and never change the result.
class FlushSubnormals {
 public:
#if defined(__SSE2__)
  FlushSubnormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040); }
  ~FlushSubnormals() { _mm_setcsr(saved_); }

 private:
  unsigned saved_;
#endif
};

// One factor on the tilted coefficients, out = (1 - rho_a q^a) d · alpha /
// (1 - rho_j q^j), as one pass: out[k] = alpha·(d[k] - rho_a·d[k - a]) +
// rho_j·out[k - j]. Runs of j positions depend only on the run before.
void apply_factor(const double* d, double* out, std::int64_t from, std::int64_t len, std::int64_t a, std::int64_t j,
                  double rho_a, double rho_j, double alpha) {
  for (std::int64_t base = from; base < len; base += j) {
    const std::int64_t end = std::min(len, base + j);
    double* __restrict o = out + base;
    const double* __restrict back = out + base - j;  // only read when base >= j
    const double* __restrict now = d + base;
    const std::int64_t count = end - base;
    if (base >= a && base >= j) {
      const double* __restrict far = d + base - a;
      for (std::int64_t k = 0; k < count; ++k) o[k] = alpha * (now[k] - rho_a * far[k]) + rho_j * back[k];
    } else {
      for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t at = base + k;
        double x = now[k];
        if (at >= a) x = x - rho_a * d[at - a];
        x = alpha * x;
        if (at >= j) x = x + rho_j * out[at - j];
        o[k] = x;
      }
    }
  }
}

}  // namespace

bool u_count_affordable(std::int64_t m, std::int64_t n, std::int64_t v) {
  if (v + 1 > (std::int64_t{1} << 23) || m > (std::int64_t{1} << 31) / (v + 1)) return false;
  const double t = u_saddle_point(m, n, std::max(static_cast<double>(v), 0.5));
  const double steps = std::min(static_cast<double>(m), 2 * static_cast<double>(v) / static_cast<double>(n));
  return std::exp(2 * t * static_cast<double>(n)) * steps <= 20;
}

std::optional<double> log_u_lower_tail_exact(std::int64_t m, std::int64_t n, std::int64_t v) {
  const double x = std::max(static_cast<double>(v), 0.5);
  const double t = u_saddle_point(m, n, x);
  const auto len = v + 1;
  std::vector<double> d(static_cast<std::size_t>(len), 0.0), e(static_cast<std::size_t>(len), 0.0);
  d[0] = 1.0;
  // Values below `negligible` are dropped: the tilted coefficients form a
  // distribution whose values near v are about 1/sd, so what lies below
  // 1e-40 never reaches the result. Each buffer is zero beyond its `top`
  // and both are zero below `lo`.
  constexpr double negligible = 1e-40;
  std::int64_t lo = 0, top_d = 0, top_e = 0;
  {
    const FlushSubnormals flush;
    for (std::int64_t j = 1; j <= m; ++j) {
      const std::int64_t a = n + j;
      const double ta = static_cast<double>(a) * t, tj = static_cast<double>(j) * t;
      // The lower half of [n+j choose j]_q by the product: there each
      // difference d[k] - r^a·d[k-a] is of values that rise towards k, so
      // it cancels little. alpha = (1 - r^j) / (1 - r^a) divides out the
      // factor's tilted total.
      const std::int64_t half = std::min(v, j * n / 2);
      const std::int64_t end = half;
      apply_factor(d.data(), e.data(), lo, end + 1, a, j, std::exp(ta), std::exp(tj), std::expm1(tj) / std::expm1(ta));
      std::int64_t top = end;
      // The upper half by symmetry, c_k = c_(jn-k): tilted, d_k = d_(jn-k)·r^(2k-jn).
      for (std::int64_t k = end + 1; k <= std::min(v, j * n - lo); ++k) {
        const double y = e[static_cast<std::size_t>(j * n - k)] * std::exp(t * static_cast<double>(2 * k - j * n));
        if (y < negligible && k > half) break;
        e[static_cast<std::size_t>(k)] = y;
        top = k;
      }
      for (std::int64_t k = top + 1; k <= top_e; ++k) e[static_cast<std::size_t>(k)] = 0;
      top_e = top;
      d.swap(e);
      std::swap(top_d, top_e);
      while (lo < top_d && d[static_cast<std::size_t>(lo)] < negligible) {
        d[static_cast<std::size_t>(lo)] = 0;
        e[static_cast<std::size_t>(lo)] = 0;
        ++lo;
      }
    }
  }
  // P(U <= v) = G(r)/C · sum_k d_k r^(-k) = exp(K(t) - t·v) · sum_k d_k e^(t·(v - k)).
  // The weights fall by e^t a step; taken afresh every 256 steps so that
  // their rounding does not build up.
  for (std::int64_t k = lo; k <= v; ++k)
    if (d[static_cast<std::size_t>(k)] < -negligible) return std::nullopt;
  double sum = 0;
  const double step = std::exp(t);
  double w = 1;
  for (std::int64_t k = v; k >= lo; --k) {
    if ((v - k) % 256 == 0) w = std::exp(t * static_cast<double>(v - k));
    if (w == 0) break;
    sum += d[static_cast<std::size_t>(k)] * w;
    w *= step;
  }
  const UCumulants c = u_cumulants(m, n, t);
  return c.k0 - t * static_cast<double>(v) + std::log(sum);
}

}  // namespace tarvek::engine
