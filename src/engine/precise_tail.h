// Precise tail: the p-value of an AUC computed without the subtraction from 1 that loses every
// digit below about 1e-16. Used by tarvek-batch's --precise-tails; the window keeps calc_p_value.
// Guarantees: the exact regime's tail is the exact count of the orderings above the AUC divided
// once; the normal regime's is erfc of an argument carried in extended precision, both good to
// about one unit in the last place down to the smallest normal double (2.2e-308).
#pragma once

#include "engine/null_distribution.h"

namespace tarvek::engine {

// Probability that a no-skill AUC exceeds `a`, as calc_p_value defines it
// (in the exact regime: exceeds the smallest grid AUC not below `a`), but as
// a tail rather than 1 - cdf. The normal regime takes the standard deviation
// sqrt((P + Q + 1) / (12·P·Q)) at extended precision. NaN gives NaN; a tail
// below the smallest double gives 0.
double precise_p_value(const NullDistribution& dist, double a);

}  // namespace tarvek::engine
