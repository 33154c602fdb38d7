// The lower tail P(U <= v) of the Mann-Whitney count by the saddle-point
// approximation of Lugannani and Rice with the second continuity correction.
// Used by the precise tails where the exact counts cost too much; its
// relative error against the exact counts is measured in docs/batch.md.
#pragma once

#include <cstdint>

namespace tarvek::engine {

// log P(U <= v) for 0 <= v < m·n/2, m <= n: with x = v + 1/2, s the saddle
// point (K'(s) = x), w = -sqrt(2·(s·x - K(s))) and u = 2·sinh(s/2)·sqrt(K''(s)),
// P ~ Phi(w) + phi(w)·(1/w - 1/u) (Daniels, Int. Stat. Review 55 (1987) 37-48).
double log_u_lower_tail_saddle_point(std::int64_t m, std::int64_t n, std::int64_t v);

}  // namespace tarvek::engine
