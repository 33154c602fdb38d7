// Data-file step of a Plot press: takes a typed or chosen path into the
// loaded-file row and reads the loaded file afresh into `raw_data`.
// Used by `assign` after validation; a file problem is non-critical.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"

namespace tarvek::inputs {

void data_file_step(app::App& app);

// The part of `path` after its last separator ("/"; on Windows "\" too).
std::string last_path_component(std::string_view path, app::Platform os);

}  // namespace tarvek::inputs
