// Messages: the lines tarvek-batch writes on standard error for one
// analysis: its warnings, its critical faults, a data file that cannot be
// read, an analysis that cannot be computed and every file not written.
// Used by the single run and the manifest run. Guarantees: the input
// messages are the window's texts, word for word.
#pragma once

#include <exception>
#include <string>

#include "batch/batch_analysis.h"
#include "batch/batch_outputs.h"

namespace tarvek::batch {

// "tarvek-batch: <where>warning: <message>\n" for each non-critical message,
// "tarvek-batch: <where>error: <message>\n" for everything else; `where` is
// empty or names a manifest row ("row 3: ").
std::string message_lines(const AnalysisOutcome& outcome, const WriteReport& report, const std::string& where);

// The reason of a failure outside the analysis's own checks, in words:
// "not enough memory" for an allocation that failed, the library's text else.
std::string failure_reason(const std::exception& e);

}  // namespace tarvek::batch
