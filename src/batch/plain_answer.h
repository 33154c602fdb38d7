// Plain answer: the Results panel's values of one analysis as a few lines of
// text, for a command that asks for no file and no JSON. Used by the single
// run. Guarantees: the numbers are printed as the panel and the JSON print
// them; nothing is said for an analysis that was not computed.
#pragma once

#include <string>

#include "batch/batch_analysis.h"

namespace tarvek::batch {

// The lines, each ending in a line break; empty when nothing was computed.
std::string plain_answer(const AnalysisOutcome& outcome);

}  // namespace tarvek::batch
