// The lattice kernel for AVX-512 processors (eight lanes); built with
// -mavx512f.
#include <immintrin.h>
#include <sleef.h>

#include "engine/lattice_kernel_simd.h"

namespace tarvek::engine::detail {

namespace {

struct Avx512 {
  using V = __m512d;
  static constexpr int lanes = 8;
  // The masked form: the plain one trips GCC 12's uninitialised-value check.
  static V sqrt(V v) { return _mm512_mask_sqrt_pd(v, 0xFF, v); }
  static V atan(V v) { return Sleef_atand8_u10avx512f(v); }
  static V erf(V v) { return Sleef_erfd8_u10avx512f(v); }
};

}  // namespace

extern const LatticeKernel avx512_kernel;
const LatticeKernel avx512_kernel{"avx512", &SimdKernel<Avx512>::k_column, &SimdKernel<Avx512>::p_values_of_k};

}  // namespace tarvek::engine::detail
