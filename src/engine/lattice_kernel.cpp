/*
 * Supplies the scalar kernel and selects among the variants the processor can run. find_supported
 * lists them from narrowest to widest, supported_kernels keeps that list, and best_kernel takes
 * its last entry. kernel_constants prepares the values the vector kernels share, while the scalar
 * functions use only its dist pointer.
 */
#include "engine/lattice_kernel.h"

#include <cmath>
#include <vector>

#include "engine/k_ellipse.h"

namespace tarvek::engine::detail {

#if defined(TARVEK_X86_64_KERNELS)
// A const at namespace scope is otherwise local to its source, so extern is needed to link to the
// definitions.
extern const LatticeKernel avx2_kernel;
extern const LatticeKernel avx512_kernel;
#endif

namespace {

void scalar_k_column(const KernelConstants& c, double x, int n, double* k) {
  // Writes n + 1 values, so k needs that much room; n = 4 gives y = 0, 0.25 ... 1.
  const double dn = static_cast<double>(n);
  for (int iy = 0; iy <= n; ++iy) k[iy] = calc_k(x, static_cast<double>(iy) / dn, c.dist->p, c.dist->q);
}

void scalar_p_values_of_k(const KernelConstants& c, const double* k, double* z, int count) {
  for (int i = 0; i < count; ++i) z[i] = calc_p_value(*c.dist, calc_auc_of_k(k[i], c.dist->p, c.dist->q));
}

const LatticeKernel scalar{"scalar", &scalar_k_column, &scalar_p_values_of_k};

std::vector<const LatticeKernel*> find_supported() {
  // Append wider kernels later, as best_kernel depends on the order.
  std::vector<const LatticeKernel*> found{&scalar};
#if defined(TARVEK_X86_64_KERNELS)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) found.push_back(&avx2_kernel);
  if (__builtin_cpu_supports("avx512f")) found.push_back(&avx512_kernel);
#endif
  return found;
}

}  // namespace

KernelConstants kernel_constants(const NullDistribution& dist) {
  KernelConstants c;
  c.dist = &dist;
  c.normal = dist.approx_case == 1;
  c.s = dist.s;
  // These pointers borrow from dist, which must outlive the constants and keep its vectors
  // unchanged.
  c.auc1 = dist.auc1.data();
  c.cdf = dist.cdf.data();
  c.pq = dist.p * dist.q;
  c.dp = static_cast<double>(dist.p);
  c.dq = static_cast<double>(dist.q);
  c.dpq = static_cast<double>(dist.p * dist.q);
  // Multiplied as integers and converted once, as in calc_k, so the bits agree.
  c.four_pq = static_cast<double>(4 * dist.p * dist.q);
  c.four_q = static_cast<double>(4 * dist.q);
  c.half_p_plus_q = 0.5 * static_cast<double>(dist.p + dist.q);
  c.two_q = 2.0 * c.dq;
  c.sqrt_q = std::sqrt(c.dq);
  c.four_sqrt_q = 4 * c.sqrt_q;
  c.sqrt_2 = std::sqrt(2.0);
  return c;
}

double normal_z_tolerance(const NullDistribution& dist) {
  // 0.4 bounds the standard normal density 1/√(2π) = 0.3989...
  return 0x1p-52 + ((0.4 / dist.s) * 0x1p-52);
}

const LatticeKernel& scalar_kernel() { return scalar; }

std::span<const LatticeKernel* const> supported_kernels() {
  // Detection runs once, on first call, and the static vector keeps the returned span valid.
  static const std::vector<const LatticeKernel*> kernels = find_supported();
  return kernels;
}

const LatticeKernel& best_kernel() { return *supported_kernels().back(); }

}  // namespace tarvek::engine::detail
