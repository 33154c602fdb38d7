// The lower tail P(U <= v) of the Mann-Whitney count from its exact counts:
// the coefficients of the Gaussian binomial [m+n choose m]_q, tilted and
// scaled so that nothing overflows or underflows. Used by the precise tails.
// Guarantees: where u_count_affordable holds, the tail to about 1e-12 relative.
#pragma once

#include <cstdint>
#include <optional>

namespace tarvek::engine {

// Whether the count below is affordable and trustworthy for (m, n, v): at
// most 2^31 updates and 2^23 coefficients, and a product that does not
// amplify rounding. Built up factor by factor, the coefficients near the
// middle of each partial product come from differences of nearly equal
// values whenever r^n = e^(t·n) is not small, and their rounding grows
// about e^(0.15·e^(2tn)) a factor; this asks e^(2tn)·min(m, 2v/n) <= 20.
bool u_count_affordable(std::int64_t m, std::int64_t n, std::int64_t v);

// log P(U <= v) for 0 <= v < m·n/2, with m <= n. The counts are built one
// factor (1 - q^(n+j)) / (1 - q^j) at a time, truncated at degree v, on the
// coefficients c_k·r^k / G_j(r), where r = e^t with t the saddle point of v:
// every value then lies in [0, 1] and the ones that matter near 1/sd.
// Empty when a coefficient came out negative: rounding was amplified after all.
std::optional<double> log_u_lower_tail_exact(std::int64_t m, std::int64_t n, std::int64_t v);

}  // namespace tarvek::engine
