// Input widgets: the entry (the scale, for the resolution) and the watched
// variable of each input field. Used where a press applies validation's
// effects and where the change watcher reads the inputs.
#pragma once

#include "analysis/input_field.h"

namespace tarvek::inputs {

const char* entry_of(analysis::InputField field);
const char* variable_of(analysis::InputField field);

}  // namespace tarvek::inputs
