// Lattice kernel: the k of a lattice column and the p-values of a batch of k,
// in one variant per instruction set, chosen once for the running processor.
// Used by the p-value lattice; the scalar variant is the reference formulas.
#pragma once

#include <cstdint>
#include <span>

#include "engine/null_distribution.h"

namespace tarvek::engine::detail {

// Everything a kernel needs, formed once per run from P, Q and the
// distribution exactly as the scalar formulas form it.
struct KernelConstants {
  const NullDistribution* dist = nullptr;
  bool normal = false;                   // the normal approximation
  double s = 0;                          // its standard deviation
  const double* auc1 = nullptr;          // exact case: the grid and its cdf
  const double* cdf = nullptr;
  std::int64_t pq = 0;                   // P·Q as a whole number
  double dp = 0, dq = 0, dpq = 0;        // P, Q, P·Q
  double four_pq = 0, four_q = 0;        // 4·P·Q, 4·Q
  double half_p_plus_q = 0;              // 0.5·(P + Q)
  double two_q = 0;                      // 2.0·Q
  double sqrt_q = 0, four_sqrt_q = 0;    // √Q, 4·√Q
  double sqrt_2 = 0;                     // √2
};

KernelConstants kernel_constants(const NullDistribution& dist);

// In the normal case the vector kernels take atan and erf from the vector
// library, whose last bit may differ from the C library's. The AUC of a
// point then differs from the scalar one by at most 2 ulp (2^-52); the
// normal tail turns that into a difference of z of at most 1/(s·√(2π))
// times as much, and erf adds at most 2^-52. This is that bound, which the
// tests hold every kernel to. In the exact case there is no difference:
// near a step of the p-value the scalar formulas decide.
double normal_z_tolerance(const NullDistribution& dist);

struct LatticeKernel {
  const char* name;
  // k of the points (x, iy/n) for iy = 0 ... n, into k[0 ... n].
  void (*k_column)(const KernelConstants& c, double x, int n, double* k);
  // z = p-value of AUC(k) for `count` values of k.
  void (*p_values_of_k)(const KernelConstants& c, const double* k, double* z, int count);
};

// calc_k, calc_auc_of_k and calc_p_value, point by point.
const LatticeKernel& scalar_kernel();

// Every kernel this processor can run, the scalar one first.
std::span<const LatticeKernel* const> supported_kernels();

// The widest supported kernel; chosen on first use.
const LatticeKernel& best_kernel();

}  // namespace tarvek::engine::detail
