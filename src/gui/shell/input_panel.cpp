/*
 * Creates the input side of the main window: entries with their captions, the resolution scale,
 * the file row, and the Plot and Save buttons. Looks differ by platform through app.select, whose
 * third choice is macOS and whose result is empty where a platform has no value. Each input is
 * tied to a Tcl variable, and install_watchers later puts a trace on these variables. The build
 * functions therefore come before install_watchers, and build_buttons_and_help_labels before
 * bind_plot_press, which lays out and binds the Plot button made there.
 */
#include "shell/input_panel.h"

#include <string>
#include <utility>

#include "app/default_font.h"
#include "app/widgets.h"
#include "commands/help.h"
#include "commands/menus.h"
#include "inputs/change_watcher.h"
#include "inputs/data_file_row.h"
#include "shell/kit_button.h"
#include "shell/main_window.h"
#include "shell/plot_press.h"
#include "tk/options.h"

namespace tarvek::shell {

namespace w = app::w;
namespace {

using commands::HelpLabel;

// A font description in the default family (the macOS values).
std::string family_size(app::App& app, int size) {
  // Built as a Tcl list so that a family name with spaces stays one word: Segoe UI at 18 becomes
  // {Segoe UI} 18.
  return tk::list({app::default_font_family(app), std::to_string(size)});
}

struct HelpLabelSpec {
  const char* path;
  const char* text;
  const char* colour;
  // Chooses the help text to show and also the hover colours in the standard style.
  HelpLabel label;
  int row;
  int column;  // Linux/Windows column; the Q and H1 captions move to 7 on macOS
  int span;
};

// Captions stand on the even rows, each above its input on the odd row below; the halves of a
// shared row span 7 of the 14 columns each.
const HelpLabelSpec help_labels[] = {
    {w::Positives_button, "P (Positives)", "#053740", HelpLabel::positives, 0, 0, 7},
    {w::Negatives_button, "Q (Negatives)", "#053740", HelpLabel::negatives, 0, 6, 7},
    {w::Resolution_button, "Resolution", "#053740", HelpLabel::resolution, 2, 0, 14},
    {w::AUC_button, "User defined AUC", "#00008B", HelpLabel::auc, 4, 0, 14},
    {w::F1_button, "F₁", "#7030A0", HelpLabel::f1, 6, 0, 7},
    {w::H1_button, "H₁", "#7030A0", HelpLabel::h1, 6, 6, 7},
    {w::Title_button, "Set title:", "#053740", HelpLabel::title, 8, 0, 14},
    {w::Data_button, "Load user's ROC data", "#00B050", HelpLabel::data, 10, 0, 14},
};

// Text colour while the pointer is over a standard-style help label.
std::optional<std::string> active_text(app::App& app, const HelpLabelSpec& s) {
  // The last choice is empty in every case, so macOS gets no hover colour; the resolution caption
  // has one on a single platform.
  switch (s.label) {
    case HelpLabel::resolution: return app.select("#053740", nullptr, nullptr);
    case HelpLabel::auc: return app.select("#00008B", "#00008B", nullptr);
    case HelpLabel::data: return app.select("#00B050", "#00B050", nullptr);
    default: return app.select("#053740", "#053740", nullptr);
  }
}

void build_help_label(app::App& app, const HelpLabelSpec& s) {
  // The command is named after the path without its first 17 characters. Each path in help_labels
  // must be at least that long, and the remainders must differ, or two captions would share a
  // command name.
  const std::string cmd = app.command(std::string("tarvek_help_") + (s.path + 17),
                                      [&app, label = s.label](const tk::Args&) { commands::show_help(app, label); });
  if (app.kit_style) {
    app.tk.call({"label", s.path, "-text", s.text, "-foreground", s.colour, "-font", w::myFont, "-relief",
                 "flat", "-borderwidth", "0", "-anchor", "w", "-cursor", "question_arrow"});
    // A Tk label has no -command, so the press is bound instead. Help thus opens on the press
    // here, but on the release with the button below.
    app.tk.call({"bind", s.path, "<ButtonPress-1>", cmd});
  } else {
    const bool verdana = s.label == HelpLabel::f1 || s.label == HelpLabel::h1;
    tk::Words words{"button", s.path, "-text", s.text, "-foreground", s.colour, "-font",
                    verdana ? "Verdana 12" : w::myFont, "-relief", "sunken", "-borderwidth", "0",
                    "-anchor", "w", "-cursor", "question_arrow", "-command", cmd};
    tk::add_option(words, "-activeforeground", active_text(app, s));
    // Held in a named string because the pointers handed to select below must stay valid during
    // the call.
    const std::string bg = window_background(app);
    const bool bg_everywhere = s.label != HelpLabel::resolution;
    tk::add_option(words, "-activebackground",
                   bg_everywhere ? app.select(bg.c_str(), bg.c_str(), nullptr)
                                 : app.select(bg.c_str(), nullptr, nullptr));
    app.tk.call(words);
  }
  int column = s.column;
  // Moves the right-hand captions onto their entries' columns: from 7 with a span of 7 they cover
  // 7 to 13.
  if (s.column == 6 && app.os == app::Platform::macos_os) column = 7;
  app.tk.call({"grid", s.path, "-row", std::to_string(s.row), "-column", std::to_string(column),
               "-columnspan", std::to_string(s.span), "-sticky", "w"});
}

void build_browse_button(app::App& app) {
  const std::string cmd =
      app.command("tarvek_import_csv_data", [&app](const tk::Args&) { inputs::import_csv_data(app); });
  if (app.kit_style) {
    KitButtonOptions o;
    o.text = "Browse...";
    o.borderless = true;
    o.foreground = "gray20";
    o.font = w::myFont;
    o.pad_y = 3;
    o.pad_x = app.select<int>(std::nullopt, std::nullopt, 0);
    o.command = cmd;
    make_kit_button(app, w::Browse_button, o);
  } else {
    // Colours for the resting and the hovered button are given for one platform only; the others
    // have an empty choice.
    tk::Words words{"button", w::Browse_button, "-text", "Browse...", "-font", w::myFont, "-command", cmd};
    tk::add_option(words, "-background", app.select("grey75", nullptr, nullptr));
    tk::add_option(words, "-activebackground", app.select("grey85", nullptr, nullptr));
    tk::add_option(words, "-activeforeground", app.select("gray20", nullptr, nullptr));
    tk::add_option(words, "-padx", app.select<int>(4, std::nullopt, std::nullopt));
    app.tk.call(words);
  }
  // Covers rows 11 and 12 in columns 0 to 3, beside the file entry and the strip below it, which
  // both start at column 4.
  app.tk.call({"grid", w::Browse_button, "-row", "11", "-rowspan", "2", "-column", "0", "-columnspan", "4"});
}

// Neither style gets a command or a menu here, and the button is not laid out yet; bind_plot_press
// does both. Until then it exists but is not visible.
void build_plot_button(app::App& app) {
  if (app.kit_style) {
    KitButtonOptions o;
    o.text = "Plot";
    o.borderless = true;
    o.width_px = 150;
    o.height_px = 23;
    o.background = "#007AFF";
    o.foreground = "white";
    o.active_background = "#012229";
    o.active_foreground = "white";
    o.border_width = 0;
    o.font = app.select(nullptr, "Calibri 16", family_size(app, 18).c_str());
    make_kit_button(app, w::Plot_button, o);
  } else {
    tk::Words words{"menubutton", w::Plot_button, "-text", "Plot", "-background", "#053740",
                    "-foreground", "white", "-activebackground", "#012229", "-activeforeground",
                    "white", "-borderwidth", "0"};
    tk::add_option(words, "-width", app.select<int>(12, 12, std::nullopt));
    tk::add_option(words, "-font", app.select("Calibri 13", "Calibri 16", nullptr));
    app.tk.call(words);
  }
}

// Returns the words of the command without running it; the caller passes them to Tk. Through
// -textvariable the entry shows the variable's value as soon as it is made.
tk::Words entry_words(app::App& app, const char* path, const char* variable, std::optional<int> width) {
  tk::Words words{"entry", path, "-relief", "groove", "-font", w::myFont, "-textvariable", variable};
  tk::add_option(words, "-width", width);
  tk::add_option(words, "-highlightthickness", app.select<int>(1, 0, 0));
  return words;
}

}  // namespace

// All of these must exist before bind_plot_press, which grids the Plot button by its path.
void build_buttons_and_help_labels(app::App& app) {
  build_browse_button(app);
  build_plot_button(app);
  for (const auto& s : help_labels) build_help_label(app, s);
}

void build_inputs(app::App& app) {
  // Widths are in characters. Two narrow entries side by side come close to a wide one: 2 times 17
  // is 34, against 36.
  const auto narrow = app.select<int>(17, 15, 11);
  const auto wide = app.select<int>(36, 32, 25);
  struct Entry {
    const char* path;
    const char* variable;
    const char* value;
    int row;
    int column;
    int span;
    std::optional<int> width;
  };
  // P and Q share row 1, and F₁ and H₁ row 7, starting at columns 0 and 7; the wide entries span
  // all 14 columns.
  const Entry entries[] = {
      {w::Positives_entry, w::sv_positives, "15", 1, 0, 7, narrow},
      {w::Negatives_entry, w::sv_negatives, "35", 1, 7, 7, narrow},
      {w::AUC_entry, w::sv_uauc, "0.51", 5, 0, 14, wide},
      {w::F1_entry, w::sv_f1, "0.65", 7, 0, 7, narrow},
      {w::H1_entry, w::sv_h1, "0.75", 7, 7, 7, narrow},
      {w::Title_entry, w::sv_title, " ", 9, 0, 14, wide},
  };
  // The order of the table is also the Tab order of the entries, as each new widget is stacked
  // above its earlier siblings.
  for (const auto& e : entries) {
    app.tk.set_var(e.variable, e.value);
    app.tk.call(entry_words(app, e.path, e.variable, e.width));
    app.tk.call({"grid", e.path, "-row", std::to_string(e.row), "-column", std::to_string(e.column),
                 "-columnspan", std::to_string(e.span), "-sticky", "w"});
  }

  // Set before the scale is made, so that the scale opens at 100 and not at its lower end.
  app.tk.set_var(w::iv_slider, "100");
  // Whole values from 0 to 1000 with a label at each 100, eleven in all. The font size may be
  // dereferenced because all three platforms give one. Made last, the scale would come after the
  // title in the Tab order without the raise below.
  tk::Words scale{"scale", w::Resolution_Slider, "-from", "0", "-to", "1000", "-resolution", "1",
                  "-orient", "horizontal", "-tickinterval", "100", "-variable", w::iv_slider, "-font",
                  tk::list({app::default_font_family(app), *app.select("7", "7", "10")})};
  tk::add_option(scale, "-length", app.select<int>(294, 294, 278));
  // Tk's scale takes no focus by itself. With it, the arrow keys move it by
  // its resolution, 1; Page Up/Down move it by 100 as Tk's Control+arrows do.
  scale.insert(scale.end(), {"-takefocus", "1", "-bigincrement", "100"});
  app.tk.call(scale);
  app.tk.call({"grid", w::Resolution_Slider, "-row", "3", "-column", "0", "-columnspan", "14", "-sticky", "w"});
  // Tab follows the stacking order of siblings: the scale comes after H₁.
  app.tk.call({"raise", w::Resolution_Slider, w::H1_entry});
  // Passes the page keys on as the events Tk's scale already handles, with no C++ command
  // involved. From 350, Page Up goes to 250 and Page Down to 450; the scale's own limits still
  // hold.
  for (const auto& [key, event] : {std::pair{"<Prior>", "<<PrevPara>>"}, std::pair{"<Next>", "<<NextPara>>"}})
    app.tk.call({"bind", w::Resolution_Slider, key, tk::list({"event", "generate", w::Resolution_Slider, event})});
}

void build_file_row(app::App& app) {
  // Has no -textvariable, so typing here does not change sv_infile by itself; the KeyRelease
  // binding below passes the typing on.
  tk::Words entry{"entry", w::file_entry, "-relief", "groove"};
  tk::add_option(entry, "-width", app.select<int>(25, 34, 17));
  tk::add_option(entry, "-highlightthickness", app.select<int>(1, 0, 0));
  app.tk.call(entry);
  app.tk.call({"grid", w::file_entry, "-row", "11", "-column", "4", "-columnspan", "10", "-sticky", "w"});

  // The width and height given here count only while propagation is off; otherwise a packed or
  // gridded child would resize the frame to fit.
  tk::Words strip{"frame", w::file_entered, "-borderwidth", "0", "-height", "18"};
  tk::add_option(strip, "-width", app.select<int>(210, 210, 160));
  app.tk.call(strip);
  app.tk.call({"grid", w::file_entered, "-row", "12", "-column", "4", "-columnspan", "10", "-sticky", "w"});
  // The strip keeps its size whatever it holds.
  app.tk.call({"grid", "propagate", w::file_entered, "0"});
  app.tk.call({"pack", "propagate", w::file_entered, "0"});

  tk::Words label{"label", w::entered_file, "-text", ""};
  tk::add_option(label, "-font", app.select("Arial 8", "Arial 8", family_size(app, 14).c_str()));
  app.tk.call(label);
  tk::Words place{"place", w::entered_file, "-x", "0"};
  // A negative y moves the label up by 5 pixels on macOS, where its font is size 14 and not 8.
  tk::add_option(place, "-y", app.select<int>(std::nullopt, std::nullopt, -5));
  app.tk.call(place);
  tk::Words x{"button", w::delete_entered_file, "-text", "x", "-relief", "flat"};
  tk::add_option(x, "-activeforeground", app.select("dark red", nullptr, "dark red"));
  app.tk.call(x);  // made now, shown once a file is taken

  // Gives the variable a value before install_watchers puts its trace on it.
  app.tk.set_var(w::sv_infile, "");
  const std::string key = app.command("tarvek_import_csv_data_manualy",
                                      [&app](const tk::Args&) { inputs::import_csv_data_manualy(app); });
  // Bound to the release because the press has put its character into the entry by then, so the
  // handler can read the full text.
  app.tk.call({"bind", w::file_entry, "<KeyRelease>", key});
}

// Belongs after build_inputs and build_file_row: with the traces already in place, each starting
// value set there would run callback. One callback serves all the variables. The traces live in
// app.traces, so they last no longer than the app they refer to.
void install_watchers(app::App& app) {
  for (const char* v : {w::sv_positives, w::sv_negatives, w::iv_slider, w::sv_f1, w::sv_h1, w::sv_uauc,
                        w::sv_title, w::sv_infile})
    app.traces.emplace_back(app.tk, v, [&app] { inputs::callback(app); });
}

void bind_plot_press(app::App& app) {
  app.tk.call({"grid", w::Plot_button, "-row", "0", "-column", "0", "-sticky", "w"});
  // One command serves both the mouse and the Return key, so both start a plot in the same way.
  const std::string press = app.command("tarvek_assign", [&app](const tk::Args&) { plot_press(app); });
  app.tk.call({"bind", w::Plot_button, "<ButtonPress-1>", press});
  // A binding on the main window also answers for the widgets inside it, so Return plots while an
  // entry has the focus.
  app.tk.call({"bind", ".", "<Return>", press});
}

void build_save_button(app::App& app) {
  // The text is given for all three platforms, so it can be dereferenced. Tk looks the menu up by
  // name when it is posted, so the button may name it before build_save_menu runs.
  tk::Words words{"menubutton", w::Save_button, "-text", *app.select("Save", "Save", "      Save"),
                  "-borderwidth", "0", "-menu", w::Save_menu};
  tk::add_option(words, "-font",
                 app.select("Calibri 13", "Calibri 16", family_size(app, 18).c_str()));
  tk::add_option(words, "-background", app.select("#053740", "#053740", nullptr));
  tk::add_option(words, "-foreground", app.select("white", "white", "#36587d"));
  tk::add_option(words, "-activebackground", app.select("#012229", "#012229", nullptr));
  tk::add_option(words, "-activeforeground", app.select("white", "white", nullptr));
  tk::add_option(words, "-relief", app.select(nullptr, nullptr, "flat"));
  tk::add_option(words, "-width", app.select<int>(12, 12, 8));
  app.tk.call(words);
  app.tk.call({"grid", w::Save_button, "-row", "0", "-column", "1", "-sticky", "e"});
  commands::build_save_menu(app);
}

}  // namespace tarvek::shell
