/*
 * Describes each menu as a list of Item values and turns the lists into Tk calls. The two builders
 * follow the same path: register the handlers as Tcl commands, create the menu widgets, fill them
 * with add_items, then attach the top menu. The handlers capture the App by reference, so it has
 * to outlive the interpreter's use of them. The save entries start disabled, and
 * enable_save_entries later finds them again by their label text, which ties that function to the
 * wording used in the builders.
 */
#include "commands/menus.h"

#include <stdexcept>
#include <vector>

#include "app/widgets.h"
#include "commands/about_window.h"
#include "commands/export.h"
#include "commands/help.h"
#include "commands/tcl_commands.h"

namespace tarvek::commands {
namespace {

namespace w = app::w;

// One menu entry as plain data, so that a whole menu can be written as a list and handed to
// add_items. A separator leaves both strings empty.
struct Item {
  enum class Kind { command, cascade, separator };
  Kind kind;
  std::string label;
  std::string target;  // command: the script; cascade: the submenu's path
  // Applied by add_items in a second call, once the entry exists.
  bool disabled = false;
};

Item command(std::string label, std::string script, bool disabled = false) {
  return {Item::Kind::command, std::move(label), std::move(script), disabled};
}
Item cascade(std::string label, std::string menu, bool disabled = false) {
  return {Item::Kind::cascade, std::move(label), std::move(menu), disabled};
}
Item separator() { return {Item::Kind::separator, {}, {}, false}; }

// Turning tear-off off matters for the indexes too: with it on, Tk puts a tear-off entry at index
// 0, whereas here index 0 is the first item added, which menu_entry relies on.
void make_menu(app::App& app, const std::string& path, const tk::Words& options = {}) {
  tk::Words words{"menu", path, "-tearoff", "0"};
  words.insert(words.end(), options.begin(), options.end());
  app.tk.call(words);
}

// Appends in list order, so an item's position in the list is its index in a menu that was empty
// before. The menu widget must already exist.
void add_items(app::App& app, const std::string& menu, const std::vector<Item>& items) {
  for (const auto& item : items) {
    switch (item.kind) {
      // The continue goes on to the next item and skips the state step below, as a separator has
      // no -state option.
      case Item::Kind::separator: app.tk.call({menu, "add", "separator"}); continue;
      case Item::Kind::command:
        app.tk.call({menu, "add", "command", "-label", item.label, "-command", item.target});
        break;
      case Item::Kind::cascade:
        app.tk.call({menu, "add", "cascade", "-label", item.label, "-menu", item.target});
        break;
    }
    // "end" means the entry added just above, so this has to run before the next item is added.
    if (item.disabled) app.tk.call({menu, "entryconfigure", "end", "-state", "disabled"});
  }
}

// Reads back the figure number that the item lists put into their scripts. Any other text throws
// instead of falling back to a figure.
FigureId figure_arg(const std::string& arg) {
  if (arg == "1") return FigureId::roc_curve;
  if (arg == "2") return FigureId::plot_f1h1;
  throw std::invalid_argument("no figure \"" + arg + "\"");
}

// The reverse of table_name: the scripts carry that name, and comparing against the same function
// keeps both sides in step. A table missing from this list would get a menu entry that throws when
// chosen.
TableId table_arg(const std::string& arg) {
  for (TableId t : {TableId::out_field, TableId::out_CL, TableId::out_p, TableId::out_F1H1,
                    TableId::out_k_F1H1})
    if (arg == table_name(t)) return t;
  throw std::invalid_argument("no table \"" + arg + "\"");
}

// The save handlers take the figure or table as their one argument, so both
// menus share one registration each.
struct SaveScripts {
  std::string save_as_plot, save_plot, save_as_file_csv, save_csv, save_zip;
};

// The handlers read a[0] without a check, which is why they are registered with a minimum and
// maximum of one argument; save_zip keeps the default of none. Both builders call this, and the
// second call gets the same names back while the first callbacks stay in use.
SaveScripts register_save_commands(app::App& app) {
  SaveScripts s;
  s.save_as_plot = ensure_command(
      app, "tarvek_save_as_plot", [&app](const tk::Args& a) { save_as_plot(app, figure_arg(a[0])); }, 1, 1);
  s.save_plot = ensure_command(
      app, "tarvek_save_plot", [&app](const tk::Args& a) { save_plot(app, figure_arg(a[0])); }, 1, 1);
  s.save_as_file_csv = ensure_command(
      app, "tarvek_save_as_file_csv", [&app](const tk::Args& a) { save_as_file_csv(app, table_arg(a[0])); },
      1, 1);
  s.save_csv = ensure_command(
      app, "tarvek_save_csv", [&app](const tk::Args& a) { save_csv(app, table_arg(a[0])); }, 1, 1);
  s.save_zip = ensure_command(app, "tarvek_save_zip", [&app](const tk::Args&) { save_zip(app); });
  return s;
}

// Built as a Tcl list rather than joined with a blank, because the handlers accept exactly one
// argument and the name has to arrive as one word.
std::string script(const std::string& command, const std::string& arg) {
  return tk::list({command, arg});
}

// The order here is the order of the table entries in both kinds of save menu.
const std::vector<TableId> all_tables{TableId::out_field, TableId::out_CL, TableId::out_p,
                                      TableId::out_F1H1, TableId::out_k_F1H1};

// A "Save as..." cascade: the two figures and the five tables via dialogs.
std::vector<Item> save_as_items(const SaveScripts& s) {
  // The figures take indexes 0 and 1, the separator 2 and the tables 3 to 7, so out_CL, second in
  // all_tables, lands at index 4.
  std::vector<Item> items{command("ROC plot", script(s.save_as_plot, "1")),
                          command("Plot (F₁, H₁)", script(s.save_as_plot, "2")), separator()};
  for (TableId t : all_tables)
    items.push_back(command(table_name(t), script(s.save_as_file_csv, table_name(t))));
  return items;
}

// A "Save" cascade: the same seven, written without asking. The File menu
// words the figures "Save ...", the Save menubutton does not.
std::vector<Item> save_items(const SaveScripts& s, const std::string& figure_prefix) {
  std::vector<Item> items{command(figure_prefix + "ROC plot (.png)", script(s.save_plot, "1")),
                          command(figure_prefix + "Plot (F₁, H₁) (.png)", script(s.save_plot, "2")),
                          separator()};
  for (TableId t : all_tables)
    items.push_back(command(std::string(table_name(t)) + " (.csv)", script(s.save_csv, table_name(t))));
  return items;
}

// These must equal the labels given in build_menubar and build_save_menu exactly; a label changed
// in one place only would leave its entry disabled.
const char* const save_entry_labels[] = {"Save as...", "Save", "Save all (.zip)"};

}  // namespace

// Each menu must be created before add_items addresses it, since a Tk widget's path only works as
// a command once the widget exists.
void build_menubar(app::App& app, const ViewChange& change_view) {
  const SaveScripts s = register_save_commands(app);
  const auto exit_cmd = ensure_command(app, "tarvek_exit", [&app](const tk::Args&) {
    // Destroying the main window ends the event loop, and with it the program.
    app.tk.call({"destroy", w::root});
  });
  // Captures change_view by value: the parameter is only a reference, while the command runs long
  // after this function has returned.
  const auto view_cmd = ensure_command(
      app, "tarvek_toggle_view", [change_view](const tk::Args& a) { change_view(a[0]); }, 1, 1);
  const auto help_cmd = ensure_command(app, "tarvek_open_help", [&app](const tk::Args&) { open_help(app); });
  const auto about_cmd =
      ensure_command(app, "tarvek_open_about", [&app](const tk::Args&) { open_about(app); });

  make_menu(app, w::menubar);
  make_menu(app, w::filemenu);
  make_menu(app, w::submenu1);
  make_menu(app, w::submenu2);
  make_menu(app, w::viewmenu);
  make_menu(app, w::helpmenu);

  add_items(app, w::submenu1, save_as_items(s));
  add_items(app, w::submenu2, save_items(s, "Save "));
  add_items(app, w::filemenu,
            {cascade("Save as...", w::submenu1, true), cascade("Save", w::submenu2, true),
             command("Save all (.zip)", s.save_zip, true), separator(), command("Exit", exit_cmd)});
  // All three entries share one command and differ in its argument, so choosing the second one
  // runs the handler with a[0] equal to "med".
  add_items(app, w::viewmenu,
            {command("Hit Rate / False-Alarm Rate View", script(view_cmd, "earth")),
             command("Sensitivity / Specificity View", script(view_cmd, "med")),
             command("True Positive Rate / False Positive Rate", script(view_cmd, "math"))});
  add_items(app, w::helpmenu, {command("Help", help_cmd), command("About", about_cmd)});
  add_items(app, w::menubar,
            {cascade("File", w::filemenu), cascade("View", w::viewmenu), cascade("Help", w::helpmenu)});

  app.tk.call({".", "configure", "-menu", w::menubar});
}

void build_save_menu(app::App& app) {
  const SaveScripts s = register_save_commands(app);
  // Shared by the top menu and its two cascades, which differ only in border width, 0 against 10.
  const tk::Words look{"-activebackground", "#053740", "-activeborderwidth", "0", "-relief", "flat"};
  tk::Words menu_options{"-borderwidth", "0"};
  menu_options.insert(menu_options.end(), look.begin(), look.end());
  tk::Words cascade_options{"-borderwidth", "10"};
  cascade_options.insert(cascade_options.end(), look.begin(), look.end());

  make_menu(app, w::Save_menu, menu_options);
  make_menu(app, w::submenu_save_as, cascade_options);
  make_menu(app, w::submenu_save, cascade_options);

  add_items(app, w::submenu_save_as, save_as_items(s));
  add_items(app, w::submenu_save, save_items(s, ""));
  add_items(app, w::Save_menu,
            {cascade("Save as...", w::submenu_save_as, true), separator(),
             cascade("Save", w::submenu_save, true), separator(),
             command("Save all (.zip)", s.save_zip, true)});

  app.tk.call({w::Save_button, "configure", "-menu", w::Save_menu});
}

// Needs both builders to have run, because the menus are queried directly. Labels are used instead
// of fixed indexes since the layouts differ: "Save" is entry 1 in the File menu but entry 2 in the
// Save menu, behind a separator. Running it again sets the same state once more.
void enable_save_entries(app::App& app) {
  for (const char* menu : {w::filemenu, w::Save_menu})
    for (const char* label : save_entry_labels)
      if (const auto index = menu_entry(app, menu, label))
        app.tk.call({menu, "entryconfigure", std::to_string(*index), "-state", "normal"});
}

std::optional<int> menu_entry(app::App& app, const std::string& menu, const std::string& label) {
  // Compared by hand: Tk's own label lookup treats the label as a pattern.
  const std::string last = app.tk.call({menu, "index", "end"});
  // Tk's answer for a menu without entries, which stoi could not read.
  if (last == "none") return std::nullopt;
  const int n = std::stoi(last);
  // "end" gives the last index, not a count, so the bound is inclusive: the File menu's five
  // entries give 4.
  for (int i = 0; i <= n; ++i) {
    const std::string index = std::to_string(i);
    // A separator has no -label option, and asking for it would be a Tcl error.
    if (app.tk.call({menu, "type", index}) == "separator") continue;
    if (app.tk.call({menu, "entrycget", index, "-label"}) == label) return i;
  }
  return std::nullopt;
}

}  // namespace tarvek::commands
