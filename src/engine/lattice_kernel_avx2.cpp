// The lattice kernel for AVX2 processors (four lanes); built with -mavx2.
// The vector library's AVX2 functions use fused multiply-adds inside, so
// this kernel is offered only where the processor has FMA as well.
#include <immintrin.h>
#include <sleef.h>

#include "engine/lattice_kernel_simd.h"

namespace tarvek::engine::detail {

namespace {

struct Avx2 {
  using V = __m256d;
  static constexpr int lanes = 4;
  static V sqrt(V v) { return _mm256_sqrt_pd(v); }
  static V atan(V v) { return Sleef_atand4_u10avx2(v); }
  static V erf(V v) { return Sleef_erfd4_u10avx2(v); }
};

}  // namespace

extern const LatticeKernel avx2_kernel;
const LatticeKernel avx2_kernel{"avx2", &SimdKernel<Avx2>::k_column, &SimdKernel<Avx2>::p_values_of_k};

}  // namespace tarvek::engine::detail
