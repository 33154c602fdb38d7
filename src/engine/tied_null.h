// Tied null: the no-skill distribution of the Mann-Whitney U when cases share
// scores, i.e. the permutation distribution of U given the tied groups.
// Used by tarvek-batch for scored cases with ties. Guarantees: exact regime by
// whole-number counts (one division); normal regime with the tie-corrected variance.
#pragma once

#include <cstdint>
#include <vector>

namespace tarvek::engine {

// The cases that share one score.
struct ScoreGroup {
  std::int64_t events = 0, non_events = 0;
};

// Groups from the highest score down, the ROC points' order.
using ScoreGroups = std::vector<ScoreGroup>;

// 2U for groups from the highest score down: every event above a non-event
// counts 2, an event tied with a non-event 1. Exact for any counts whose
// 2·P·Q stays below 2^63.
std::int64_t twice_u(const ScoreGroups& groups);

// True when some score is shared by two cases or more.
bool has_ties(const ScoreGroups& groups);

// P(U' > U) for U = twice_u/2, where U' is the U of the same groups with the
// P events drawn at random from the P + Q cases (every choice alike).
// Regime as uses_normal_approximation(P, Q). Exact regime: the count of
// choices with 2U' > 2U over C(P + Q, P), whole numbers divided once. Normal
// regime: the upper tail of the normal with mean P·Q/2 and variance
// P·Q/12·((N + 1) - Σ(t³ - t)/(N·(N - 1))), N = P + Q, t each group's size;
// `precise` gives it as erfc at extended precision rather than 1 - Φ (which
// is 0 below about 1e-16). A variance of 0 (one group holds every case)
// gives 0. Throws EngineError when P or Q is 0.
double tied_p_value(const ScoreGroups& groups, std::int64_t twice_u, bool precise);

}  // namespace tarvek::engine
