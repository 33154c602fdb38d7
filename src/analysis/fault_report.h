// Fault report: the text that lists a press's critical and non-critical
// messages. Built by input_validity_control, shown in the "Input Error"
// dialog. Guarantees: empty for no messages, no line break at the end.
#pragma once

#include <string>

#include "analysis/analysis_state.h"

namespace tarvek::analysis {

std::string build_fault_report(const FaultMessages& messages);

}  // namespace tarvek::analysis
