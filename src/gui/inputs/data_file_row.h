// The data-file row: the Browse dialog, the typed path, the loaded file's
// label with its "x" button, and the loading of the file on a Plot press.
// Guarantees: the loaded file changes only on a press.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"

namespace tarvek::inputs {

// Bound by start-up to the Browse button, key release in the file entry and
// the remove button.
void import_csv_data(app::App& app);
void import_csv_data_manualy(app::App& app);
void delete_entered_file_fun(app::App& app);

// Run by a Plot press after validation: takes a typed or chosen path into
// the row and reads the loaded file afresh into `raw_data`. A file problem
// is non-critical.
void load_data_file(app::App& app);

// The part of `path` after its last separator ("/"; on Windows "\" too).
std::string last_path_component(std::string_view path, app::Platform os);

}  // namespace tarvek::inputs
