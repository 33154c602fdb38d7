#include "commands/export.h"

#include <chrono>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "app/widgets.h"
#include "commands/help.h"
#include "export/app_folder.h"
#include "export/csv_table.h"
#include "export/default_names.h"
#include "export/results_archive.h"
#include "export/zip_archive.h"
#include "figure/save.h"
#include "plots/figure_view.h"

namespace tarvek::commands {
namespace {

namespace fs = std::filesystem;

exporting::PathStyle path_style(const app::App& app) {
  switch (app.os) {
    case app::Platform::windows_os: return exporting::PathStyle::windows_os;
    case app::Platform::macos_os: return exporting::PathStyle::macos_os;
    default: return exporting::PathStyle::linux_os;
  }
}

exporting::LineEnd line_end(const app::App& app) {
  return app.os == app::Platform::windows_os ? exporting::LineEnd::crlf : exporting::LineEnd::lf;
}

const engine::ResultTable& table_of(const engine::RunResults& r, TableId table) {
  switch (table) {
    case TableId::out_field: return r.out_field;
    case TableId::out_CL: return r.out_CL;
    case TableId::out_p: return r.out_p;
    case TableId::out_F1H1: return r.out_F1H1;
    case TableId::out_k_F1H1: return r.out_k_F1H1;
  }
  return r.out_p;
}

int page_of(FigureId figure) { return figure == FigureId::roc_curve ? 0 : 1; }

// A figure is saved as its page shows it, so it exists once the page shows
// one: a run whose drawing failed leaves both pages blank.
bool figure_shown(const app::App& app, FigureId figure) {
  const app::FigurePage& v = app.figure_page(page_of(figure));
  return v.figure && v.views;
}

// Dialogs open in the application folder; an empty one is the working folder.
std::string dialog_folder(app::App& app) {
  const std::string folder = give_path(app);
  if (!folder.empty()) return folder;
  std::error_code ec;
  return fs::current_path(ec).string();
}

std::string direct_path(app::App& app, const std::string& file_name) {
  return exporting::direct_save_path(give_path(app), file_name, path_style(app));
}

// The busy cursor over the whole window while a save runs. The window is
// brought up to date first (the area the save dialog covered included), so it
// stays drawn while a short save keeps the event loop waiting (a figure's
// save keeps it drawn as it goes); input that comes meanwhile waits and finds
// the busy window gone.
class BusyCursor {
 public:
  explicit BusyCursor(app::App& app) : app_(app) {
    held_ = app_.tk.try_call({"tk", "busy", "hold", app::w::root});
    app_.tk.draw_now();
  }
  ~BusyCursor() {
    if (held_) app_.tk.try_call({"tk", "busy", "forget", app::w::root});
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  app::App& app_;
  bool held_ = false;
};

// Runs a save of `path` under the busy cursor; a failure is shown with the
// file and the system's reason once the cursor is back, never passed over.
template <class Save>
void report_failure(app::App& app, const std::string& path, Save&& save) {
  std::string failure;
  try {
    BusyCursor busy(app);
    save();
  } catch (const std::bad_alloc&) {
    failure = "Cannot write \"" + path + "\": not enough memory";
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure.empty()) app.dialogs.error_box("Save Error", failure);
}

void write_table(app::App& app, TableId table, const std::string& path) {
  report_failure(app, path, [&] {
    exporting::write_csv_file(table_of(*app.results.tables, table), path, line_end(app));
  });
}

// Runs `work` on a thread of its own while this one keeps the window drawn
// (the busy cursor keeps input out); on this thread when none can be had.
// Its exception is thrown here.
void run_aside(app::App& app, const std::function<void()>& work) {
  std::packaged_task<void()> task(work);
  std::future<void> done = task.get_future();
  std::thread helper;
  try {
    helper = std::thread(std::move(task));
  } catch (const std::system_error&) {
    work();
    return;
  }
  while (done.wait_for(std::chrono::milliseconds(25)) != std::future_status::ready) app.tk.draw_now();
  helper.join();
  done.get();
}

// A figure of a million points may take seconds to write as a vector file.
void write_figure(app::App& app, FigureId figure, const std::string& path) {
  report_failure(app, path, [&] {
    const figure::Figure shown = plots::figure_as_shown(app, page_of(figure));
    run_aside(app, [&shown, &path] { figure::save(shown, path); });
  });
}

}  // namespace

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

std::string give_path(const app::App& app) { return exporting::give_path(app.started_as, path_style(app)); }

std::string figure_name(const app::App& app, FigureId figure) {
  // The published run's values, which the saved files hold: a press that
  // failed or was refused has changed the accepted values but nothing shown.
  const analysis::AnalysisState& s = app.state;
  if (figure == FigureId::roc_curve) return exporting::roc_curve_name(s.p_old.value_or(0), s.q_old.value_or(0));
  return exporting::plot_f1h1_name(s.f1_old.value_or(0), s.h1_old.value_or(0));
}

void save_as_plot(app::App& app, FigureId figure) {
  if (!figure_shown(app, figure)) {
    popup(app, "No plot to save");
    return;
  }
  app::FileDialogRequest request;
  request.title = "Save Plot";
  request.initial_dir = dialog_folder(app);
  request.initial_file = figure_name(app, figure);
  request.default_extension = app.select(nullptr, ".png", nullptr).value_or("");
  request.types = {{"Portable Graphics Format (.png)", "*.png"},
                   {"Encapsulated Postscript (.eps)", "*.eps"},
                   {"Joint Photographic Group (.jpeg)", "*.jpeg"},
                   {"Portable Document Format (.pdf)", "*.pdf"},
                   {"PGF code for LaTeX (.pgf)", "*.pgf"},
                   {"Postscript (.ps)", "*.ps"},
                   {"Raw RGBA bitmap (.raw)", "*.raw"},
                   {"Scalable Vector Graphics (.svg)", "*.svg"},
                   {"Tagged Image File Format (.tif)", "*.tif"},
                   {"All files", "*.*"}};
  const std::string path = app.dialogs.save_file(request);
  if (path.empty()) return;
  write_figure(app, figure, path);
}

void save_plot(app::App& app, FigureId figure) {
  if (!figure_shown(app, figure)) return;
  write_figure(app, figure, direct_path(app, figure_name(app, figure) + ".png"));
}

void save_as_file_csv(app::App& app, TableId table) {
  if (!app.results.tables) return;
  app::FileDialogRequest request;
  request.title = "Save File";
  request.initial_dir = dialog_folder(app);
  request.initial_file = table_name(table);
  request.default_extension = app.select(nullptr, ".csv", nullptr).value_or("");
  request.types = {{"CSV (Comma delimited) files (.csv)", "*.csv"}, {"All files", "*.*"}};
  const std::string path = app.dialogs.save_file(request);
  if (path.empty()) return;
  write_table(app, table, path);
}

void save_csv(app::App& app, TableId table) {
  if (!app.results.tables) return;
  write_table(app, table, direct_path(app, std::string(table_name(table)) + ".csv"));
}

void save_zip(app::App& app) {
  if (!app.results.tables || !figure_shown(app, FigureId::roc_curve) || !figure_shown(app, FigureId::plot_f1h1)) {
    popup(app, "No data to save");
    return;
  }
  app::FileDialogRequest request;
  request.title = "Zip Files";
  request.initial_dir = dialog_folder(app);
  request.initial_file = exporting::zip_initial_name(std::time(nullptr));
  request.default_extension = ".zip";
  request.types = {{".zip  files", "*.zip"}, {"All files", "*.*"}};
  const std::string path = app.dialogs.save_file(request);
  if (path.empty()) return;
  // The names are those of the published run, as the direct saves' are.
  report_failure(app, path, [&] {
    const figure::Figure fig1 = plots::figure_as_shown(app, 0), fig2 = plots::figure_as_shown(app, 1);
    exporting::save_zip_archive(
        path,
        exporting::results_zip_entries(fig1, figure_name(app, FigureId::roc_curve), fig2,
                                       figure_name(app, FigureId::plot_f1h1), *app.results.tables, line_end(app)),
        exporting::WorkFolderName::beside, app.threads - 1);
  });
}

}  // namespace tarvek::commands
