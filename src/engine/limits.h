// Limits: the largest counts and lattice the engine accepts.
// Used by the engine's own checks and by input validation for its messages.
// Guarantees: within these limits P·Q and 4·P·Q are exact in 64-bit integers.
#pragma once

#include <cstdint>

namespace tarvek::engine {

// Largest P or Q. The k-ellipse formulas need 4·P·Q as an exact whole
// number: with both counts at 10^9 it is 4·10^18, still below 2^63 - 1.
// (Extremely unequal counts fail earlier, in the critical-ellipse solver,
// with a message of their own.)
inline constexpr std::int64_t max_count = 1'000'000'000;

// Largest lattice resolution N; the p-value lattice has (N + 1)^2 points.
inline constexpr int max_resolution = 1000;

}  // namespace tarvek::engine
