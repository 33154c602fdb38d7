// Precise tail: the p-value of an AUC from the exact null distribution of
// the U count, kept in log space. Used by tarvek-batch's --precise-tails; the
// window keeps calc_p_value. Guarantees: see precise_tail below.
#pragma once

#include "engine/null_distribution.h"

namespace tarvek::engine {

struct PreciseTail {
  double value = 0;   // the tail; below 4.9e-324 it reads 0 though it is positive
  double log10 = 0;   // log10 of the tail; -inf when the tail is 0
  bool exact = true;  // false: the saddle-point approximation (docs/batch.md)
};

// Probability that a no-skill AUC exceeds `a`, P(AUC' > a*), with a* the
// grid value k/(P·Q) that `a` stands for: an `a` within min(1e-9, 1/(4·P·Q))
// of a grid value is that value (a sum of trapezoids or a typed decimal lands
// a few units in the last place off); any other `a` is raised to the
// smallest grid value above it. Computed as P(U <= P·Q - k - 1) for the count
// U of pairs ranked the wrong way, whichever tail is the smaller:
// - exact counts (whole numbers in the exact regime, tilted doubles beyond)
//   wherever they are affordable, good to about 1e-12;
// - otherwise the saddle-point approximation, whose relative error against
//   the exact counts was at most 2/min(P, Q) wherever measured and about
//   0.12/min(P, Q) when max(P, Q) is large (docs/batch.md).
// NaN gives NaN.
PreciseTail precise_tail(const NullDistribution& dist, double a);

// precise_tail(dist, a).value.
double precise_p_value(const NullDistribution& dist, double a);

}  // namespace tarvek::engine
