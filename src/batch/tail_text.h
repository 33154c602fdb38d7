// Tail text: a precise tail as tarvek-batch prints it, from the double while
// it holds all its digits and from its logarithm below that. Used by the
// plain answer and the warnings. Guarantees: no tail that is positive reads 0.
#pragma once

#include <string>

namespace tarvek::batch {

// The shortest text of `value` when it is 0 or at least 2.2e-308 (the
// smallest double with all its digits); below that 12 significant digits
// from `log10`, as "4.35139217043e-400". NaN gives "not a number".
std::string tail_text(double value, double log10);

}  // namespace tarvek::batch
