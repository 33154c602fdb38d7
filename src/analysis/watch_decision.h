// Watch decision: whether the inputs now differ from the last Plot press.
// Used by the change watcher `callback`; pure, with the inputs read lazily so
// that an entry behind the first changed one is never read.
#pragma once

#include <functional>
#include <string>

#include "analysis/analysis_state.h"
#include "analysis/input_field.h"

namespace tarvek::analysis {

enum class WatchVerdict {
  unchanged,  // every test holds: "Plot"
  changed,    // a test failed: "Update Plot"
  keep,       // a reached entry does not parse: the button stays as it is
};

// `read` gives the current text of one input; the pending data-file path is
// taken from `state.inFile_temp`.
WatchVerdict watch_decision(const AnalysisState& state,
                            const std::function<std::string(InputField)>& read);

}  // namespace tarvek::analysis
