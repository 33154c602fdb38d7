// The cumulant generating function of the Mann-Whitney count U (pairs in
// which a negative outranks a positive) under no skill, and its saddle point.
// Used by the precise tails (exact tilted counts, saddle-point tail).
// Guarantees: K, K', K'' to about 1e-13 relative for 1 <= m, n <= 1e9, t < 0.
#pragma once

#include <cstdint>

namespace tarvek::engine {

// K(t) = log E[exp(t·U)] and its first two derivatives. U has the generating
// function [m+n choose m]_q / C(m+n, m) = prod_i (1 - q^(n+i)) / (1 - q^i) · i/(n+i),
// so K(t) = sum_{i=1..m} h((n+i)·t) - h(i·t) with h(x) = log((e^x - 1)/x).
struct UCumulants {
  double k0 = 0, k1 = 0, k2 = 0;
};

// For t < 0. m = min(P, Q) terms, summed directly up to a few thousand and
// by Euler-Maclaurin beyond, so any m up to 1e9 costs microseconds.
UCumulants u_cumulants(std::int64_t m, std::int64_t n, double t);

// The t < 0 at which the tilted mean K'(t) equals x, for 0 < x < m·n/2.
// Throws EngineError if Newton's method does not settle (it always has).
double u_saddle_point(std::int64_t m, std::int64_t n, double x);

}  // namespace tarvek::engine
