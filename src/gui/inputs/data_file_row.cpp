/*
 * Handles a data file in two stages. Browsing or typing only records a pending path and alerts the
 * change watcher; load_data_file, on a press, moves the entry's text into app.state.inFile, shows
 * its name in a label and reads the file. The label doubles as state: one that exists with empty
 * text means that no file is wanted, and the next load then drops the stored path.
 */
#include "inputs/data_file_row.h"

#include "analysis/user_roc_file.h"
#include "analysis/validation.h"
#include "app/default_font.h"
#include "app/widgets.h"
#include "inputs/normal_colour.h"
#include "text/middle_elision.h"
#include "text/text_space.h"
#include "tk/options.h"

namespace tarvek::inputs {

namespace {

namespace w = app::w;

// The state is written first, because setting the variable runs the watcher, which decides from
// app.state.
void set_pending_path(app::App& app, const std::string& path) {
  app.state.inFile_temp = path;
  app.tk.set_var(w::sv_infile, path);  // runs the change watcher
}

bool exists(app::App& app, const char* path) {
  return app.tk.call({"winfo", "exists", path}) == "1";
}

// The most of `name` the label can show inside its strip, measured in the
// label's own font. The label shows no more than that anyway, and a name
// thousands of characters long would otherwise ask X for a pixmap wider than
// it allows, an error that ends the program.
std::string fitted_name(app::App& app, const std::string& name) {
  // The space for text is the strip's width less what the still empty label asks for itself: a
  // strip of 150 pixels and a frame of 6 would leave 144.
  const int strip = std::stoi(app.tk.call({w::file_entered, "cget", "-width"}));
  const int frame = std::stoi(app.tk.call({"winfo", "reqwidth", w::entered_file}));  // without text
  const std::string font = app.tk.call({w::entered_file, "cget", "-font"});
  return text::elide_middle(name, strip - frame, [&app, &font](std::string_view text) {
    return std::stoi(
        app.tk.call({"font", "measure", font, "-displayof", w::entered_file, std::string(text)}));
  });
}

// Works in two steps, since fitted_name needs an existing label with its final font and no text.
// An empty name leaves the label blank, the sign load_data_file looks for.
void make_label(app::App& app, const std::string& name) {
  tk::Words words{"label", w::entered_file, "-text", ""};
  tk::add_option(words, "-font",
                 app.select("Arial 8", "Arial 8",
                            tk::list({app::default_font_family(app), "14"}).c_str()));
  app.tk.call(words);
  if (!name.empty()) app.tk.call({w::entered_file, "configure", "-text", fitted_name(app, name)});
}

// The command is registered once and outlives the button, which is destroyed and created again for
// each new file.
void make_remove_button(app::App& app) {
  const std::string remove = "tarvek_delete_entered_file";
  if (app.tk.call({"info", "commands", remove}).empty())
    app.command(remove, [&app](const tk::Args&) { delete_entered_file_fun(app); });
  tk::Words words{"button", w::delete_entered_file, "-text", "x", "-command", remove,
                  "-foreground", "red", "-relief", "flat", "-padx", "1", "-pady", "0"};
  tk::add_option(words, "-font",
                 app.select("Arial 9 bold", "Arial 9 bold",
                            tk::list({app::default_font_family(app), "15", "bold"}).c_str()));
  tk::add_option(words, "-borderwidth", app.select<int>(1, 1, 0));
  tk::add_option(words, "-activeforeground", app.select("dark red", nullptr, "dark red"));
  app.tk.call(words);
}

// The old widgets go first, as Tk refuses to create a widget under a path in use; destroying one
// that does not exist is no error. Clearing the entry at the end means the next press finds it
// empty and keeps this file.
void take_new_file(app::App& app, const std::string& text) {
  app.tk.call({"destroy", w::entered_file, w::delete_entered_file});
  make_label(app, last_path_component(text, app.os));
  tk::Words place_label{"place", w::entered_file, "-x", "0"};
  tk::add_option(place_label, "-y", app.select<int>(std::nullopt, std::nullopt, -5));
  app.tk.call(place_label);

  make_remove_button(app);
  if (app.os == app::Platform::macos_os)
    app.tk.call({"place", w::delete_entered_file, "-x", "130", "-y", "-7"});
  else
    app.tk.call({"place", w::delete_entered_file, "-relx", "0.94", "-y", "-2"});

  app.state.inFile = text;
  app.tk.call({w::file_entry, "delete", "0", "end"});
}

}  // namespace

// Without a separator the whole path is returned, and a path ending in one gives an empty name.
// "C:\data\a.csv" gives "a.csv" on Windows but stays whole elsewhere, where a backslash may be
// part of a name.
std::string last_path_component(std::string_view path, app::Platform os) {
  const char* separators = os == app::Platform::windows_os ? "\\/" : "/";
  const auto cut = path.find_last_of(separators);
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// A cancelled dialog is not a special case: its empty path clears both the entry and the pending
// path.
void import_csv_data(app::App& app) {
  app::FileDialogRequest request;
  request.title = "Select a File";
  request.types = {{"CSV (Comma delimited) files (.csv)", "*.csv"}, {"All files", "*.*"}};
  const std::string path = app.dialogs.open_file(request);  // empty when cancelled
  app.tk.call({w::file_entry, "delete", "0", "end"});
  app.tk.call({w::file_entry, "insert", "0", path});
  set_pending_path(app, path);
}

void import_csv_data_manualy(app::App& app) {
  set_pending_path(app, std::string(text::trim_space(app.tk.call({w::file_entry, "get"}))));
}

// The new label and button are never placed, so nothing shows, but the blank label tells
// load_data_file to forget the file.
void delete_entered_file_fun(app::App& app) {
  // The row empties at once; the file itself is dropped by the next press.
  app.tk.call({"destroy", w::entered_file, w::delete_entered_file});
  make_label(app, "");
  app.tk.call({"button", w::delete_entered_file, "-text", "x"});
}

// Three cases: text in the entry replaces the loaded file, a blank label drops it, and otherwise
// the file from an earlier press stays and is read again.
void load_data_file(app::App& app) {
  auto& s = app.state;
  const std::string text = app.tk.call({w::file_entry, "get"});
  if (!text::trim_space(text).empty()) {
    take_new_file(app, text);
  } else if (exists(app, w::entered_file) &&
             app.tk.call({w::entered_file, "cget", "-text"}).empty()) {
    // Start-up, after "x", or a path with an empty last component.
    app.tk.call({"destroy", w::entered_file, w::delete_entered_file});
    s.inFile.reset();
  }

  if (!s.inFile) {
    app.tk.call({w::file_entry, "configure", "-foreground", normal_text_colour(app)});
    s.raw_data = engine::share(engine::UserRocData::none());
    return;
  }
  auto reading = analysis::read_user_roc_data(*s.inFile, app.threads - 1, app.data_file_memo);
  // An empty message is the sign of success.
  if (reading.message.empty()) {
    s.raw_data = std::move(reading.data);
    return;
  }
  if (exists(app, w::entered_file))
    app.tk.call({w::entered_file, "configure", "-foreground", "red"});
  analysis::add_non_critical(s, reading.message);
  // Keeps a file that could not be read distinct from none(), which stands for no file at all.
  s.raw_data = engine::share(engine::UserRocData::failed());
}

}  // namespace tarvek::inputs
