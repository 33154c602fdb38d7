#include "commands/export.h"

#include "commands/help.h"

namespace tarvek::commands {

const char* table_name(TableId table) {
  switch (table) {
    case TableId::out_field: return "out_field";
    case TableId::out_CL: return "out_CL";
    case TableId::out_p: return "out_p";
    case TableId::out_F1H1: return "out_F1H1";
    case TableId::out_k_F1H1: return "out_k_F1H1";
  }
  return "";
}

// Writing files is still to come; until then only the "nothing yet" answers.

void save_as_plot(app::App& app, FigureId) {
  if (!app.results.tables) popup(app, "No plot to save");
}

void save_plot(app::App&, FigureId) {}

void save_as_file_csv(app::App&, TableId) {}

void save_csv(app::App&, TableId) {}

void save_zip(app::App& app) {
  if (!app.results.tables) popup(app, "No data to save");
}

}  // namespace tarvek::commands
