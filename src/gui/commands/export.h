// Export: the save operations behind the File menu and the Save menubutton.
// Called by the menu entries with the figure or table they name.
// Guarantees: each reads the results of the last run when it is chosen; a
// file that cannot be written is reported in an error box naming it and the
// system's reason, and no file is ever left half written.
#pragma once

#include <string>

#include "app/app.h"

namespace tarvek::commands {

enum class FigureId { roc_curve, plot_f1h1 };  // figure 1, figure 2
enum class TableId { out_field, out_CL, out_p, out_F1H1, out_k_F1H1 };

// The table's name, which is also its default file name.
const char* table_name(TableId table);
// The application folder, from the path the program was started by; empty
// means the current working folder.
std::string give_path(const app::App& app);
// The figure's default file name from the published run's values, without extension.
std::string figure_name(const app::App& app, FigureId figure);

void save_as_plot(app::App& app, FigureId figure);
void save_plot(app::App& app, FigureId figure);
void save_as_file_csv(app::App& app, TableId table);
void save_csv(app::App& app, TableId table);
void save_zip(app::App& app);

}  // namespace tarvek::commands
