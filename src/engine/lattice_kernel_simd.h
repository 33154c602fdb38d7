// Lattice kernel body for one instruction set, written once over a vector
// type: every lane runs the operations of calc_k and calc_auc_of_k in their
// grouping, so +, -, ×, ÷ and √ give the scalar bits. Only atan and erf come
// from the vector library and may differ from the C library in the last bit.
// Included only by the per-instruction-set sources, each built with its own
// target flags. Everything here has internal linkage and uses no inline
// function of the standard library: no copy built for a wider instruction
// set can then stand in for a baseline copy at link time.
#pragma once

#include "engine/k_ellipse.h"
#include "engine/lattice_kernel.h"
#include "engine/null_distribution.h"

namespace tarvek::engine::detail {
namespace {

// In the exact case the p-value steps at the grid values auc1[i]. An AUC
// whose vector value lies this close to a step is recomputed by the scalar
// formulas, so the step taken is the scalar one. The vector value differs
// from the scalar one by a few units in the last place at most (well under
// 1e-15); the margin leaves a wide berth.
constexpr double exact_step_margin = 1e-12;

// Isa provides: V (vector of doubles), lanes, sqrt, atan, erf.
template <class Isa>
struct SimdKernel {
  using V = typename Isa::V;
  static constexpr int lanes = Isa::lanes;

  static V load(const double* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }
  static void store(double* p, V v) { __builtin_memcpy(p, &v, sizeof v); }

  static V k_of(const KernelConstants& c, double xv, double q_xv2, V y) {
    const V yv = y - 0.5;
    const V a = (2 * ((c.dp * (yv * yv)) + q_xv2)) - c.half_p_plus_q;
    const V d = xv - yv;
    return a + Isa::sqrt((a * a) + (c.four_pq * (d * d)));
  }

  static V auc_of_k(const KernelConstants& c, V k) {
    const V kq = k + c.dq;
    const V x1 = 0.5 + ((c.dpq - (k * Isa::sqrt(c.dq * (kq + c.dp)))) / (c.two_q * (c.dp + k)));
    const V r = Isa::sqrt(k + (c.four_q * (x1 - (x1 * x1))));
    const V r0 = Isa::sqrt(k);
    const V t2 = (2 * x1) - 1;
    const V t = (1 - (x1 / 2)) + ((((c.dq / kq) * (x1 - 1)) * x1) / 2);
    const V f = Isa::sqrt((k * (kq + c.dp)) / c.dp) / (2 * kq);
    const V b1 = (kq * Isa::atan((c.sqrt_q * t2) / r)) / c.four_sqrt_q;
    const V b2 = (t2 * r) / 4;
    const V b3 = (kq * Isa::atan(c.sqrt_q / r0)) / c.four_sqrt_q;
    const V b4 = r0 / 4;
    return t + (f * (((b1 + b2) + b3) + b4));
  }

  static V normal_p_value(const KernelConstants& c, V a) {
    const V valy = (Isa::erf(((a - 0.5) / c.sqrt_2) / c.s) + 1) / 2;
    return 1 - valy;
  }

  // The scalar lookup's index (the largest i >= 2 with auc1[i] >= a, else
  // 1), found from the grid's spacing and settled by the same comparisons;
  // -1 when `a` is not a number or lies within the margin of a step.
  static long exact_index(const KernelConstants& c, double a) {
    if (__builtin_isnan(a)) return -1;
    const double* auc1 = c.auc1;
    const long last = static_cast<long>(c.pq) + 1;
    double guess = ((1 - a) * c.dpq) + 1;
    guess = guess < 1 ? 1 : (guess > static_cast<double>(last) ? static_cast<double>(last) : guess);
    long i = static_cast<long>(guess);
    while (i >= 2 && !(auc1[i] >= a)) --i;
    if (i < 1) i = 1;
    while (i < last && auc1[i + 1] >= a) ++i;
    if (i >= 2 && auc1[i] - a <= exact_step_margin) return -1;
    if (i < last && a - auc1[i + 1] <= exact_step_margin) return -1;
    return i;
  }

  static void k_column(const KernelConstants& c, double x, int n, double* k) {
    const double xv = x - 0.5;
    const double q_xv2 = c.dq * (xv * xv);
    const double dn = static_cast<double>(n);
    int iy = 0;
    V ramp{};
    for (int l = 0; l < lanes; ++l) ramp[l] = l;
    for (; iy + lanes <= n + 1; iy += lanes) {
      const V y = (ramp + static_cast<double>(iy)) / dn;
      store(k + iy, k_of(c, xv, q_xv2, y));
    }
    if (iy <= n) {
      // The last, partial vector: lanes past the column compute a point
      // outside the square and are dropped.
      double tail[lanes];
      store(tail, k_of(c, xv, q_xv2, (ramp + static_cast<double>(iy)) / dn));
      for (int l = 0; iy + l <= n; ++l) k[iy + l] = tail[l];
    }
  }

  static void p_values_of_k(const KernelConstants& c, const double* k, double* z, int count) {
    const bool normal = c.normal;
    for (int i = 0; i < count; i += lanes) {
      double kin[lanes], out[lanes];
      const int m = count - i < lanes ? count - i : lanes;
      for (int l = 0; l < lanes; ++l) kin[l] = l < m ? k[i + l] : 0.0;
      const V a = auc_of_k(c, load(kin));
      if (normal) {
        store(out, normal_p_value(c, a));
      } else {
        store(out, a);
        for (int l = 0; l < m; ++l) {
          const long j = exact_index(c, out[l]);
          out[l] = j < 0 ? calc_p_value(*c.dist, calc_auc_of_k(kin[l], c.dist->p, c.dist->q))
                         : 1 - c.cdf[j];
        }
      }
      for (int l = 0; l < m; ++l) z[i + l] = out[l];
    }
  }
};

}  // namespace
}  // namespace tarvek::engine::detail
