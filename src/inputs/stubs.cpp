// Temporary bodies until the input layer lands.
#include "inputs/assign.h"
#include "inputs/change_watcher.h"
#include "inputs/data_file_row.h"

namespace tarvek::inputs {
void assign(app::App&) {}
void callback(app::App&) {}
void import_csv_data(app::App&) {}
void import_csv_data_manualy(app::App&) {}
void delete_entered_file_fun(app::App&) {}
}  // namespace tarvek::inputs
