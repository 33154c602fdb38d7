// The data-file row: the Browse dialog, the typed path and the "x" button.
// Bound by start-up to the Browse button, key release in the file entry and
// the remove button. Guarantees: the loaded file changes only on a press.
#pragma once

#include "app/app.h"

namespace tarvek::inputs {

void import_csv_data(app::App& app);
void import_csv_data_manualy(app::App& app);
void delete_entered_file_fun(app::App& app);

}  // namespace tarvek::inputs
