/*
 * Lays out the fixed-size main window by sending commands to Tk. Grid column 0 holds the notebook
 * with the strip under it, column 1 holds the right-hand panel beside both, and the status strip
 * is placed by pixel position at the foot. The functions share little but the interpreter: widget
 * paths and font names come from app::w, so a later function can refer to what an earlier one
 * made. Fonts and option defaults therefore have to be set before the widgets that use them.
 * app.select picks the Linux, Windows or macOS value, and an empty choice leaves that option to
 * Tk's default.
 */
#include "shell/main_window.h"

#include <charconv>
#include <string_view>

#include "app/default_font.h"
#include "app/doi.h"
#include "app/widgets.h"
#include "shell/graph_interpretation.h"
#include "shell/kit_button.h"
#include "tk/options.h"

namespace tarvek::shell {

namespace w = app::w;

void pin_scaling(app::App& app) {
  constexpr double pixels_per_point = 96.0 / 72.0;
  char text[32];
  // to_chars writes the shortest text that reads back as the same double, with a point whatever
  // the locale. It adds no terminating zero, so the length has to come from the end pointer.
  const auto end = std::to_chars(text, text + sizeof text, pixels_per_point).ptr;
  app.tk.call({"tk", "scaling", std::string_view(text, static_cast<std::size_t>(end - text))});
}

// Tk looks these defaults up while it creates a classic widget, so they must be added before the
// widgets they are meant for; widgets that already exist keep their colours. An option given in
// the creating command still wins, and ttk widgets take their colours from styles instead.
void add_option_database(app::App& app) {
  app.tk.call({"option", "add", "*Foreground", "gray20"});
  app.tk.call({"option", "add", "*Entry.selectBackground", "#008aa3"});
  app.tk.call({"option", "add", "*Entry.selectForeground", "white"});
  app.tk.call({"option", "add", "*activeBackground", "#053740"});
  app.tk.call({"option", "add", "*activeForeground", "white"});
}

std::string window_background(app::App& app) { return app.tk.call({".", "cget", "-background"}); }

namespace {

// Options without a value are left out of the command, so Tk fills them in. Tk refuses to create a
// named font twice, so each name can be made once per interpreter.
void make_font(app::App& app, const char* name, std::optional<std::string> family,
               std::optional<int> size, std::optional<std::string> weight) {
  tk::Words words{"font", "create", name};
  tk::add_option(words, "-family", family);
  tk::add_option(words, "-size", size);
  tk::add_option(words, "-weight", weight);
  app.tk.call(words);
}

// "Family size [bold]" as a Tk font description; on macOS the default family.
std::optional<std::string> font_text(app::App& app, const char* linx, const char* mswin, int mac_size,
                                     bool mac_bold = false) {
  // The family goes in as a list element, so a name with spaces stays one word instead of being
  // read as a family followed by a size.
  std::string mac = tk::list({app::default_font_family(app), std::to_string(mac_size)});
  if (mac_bold) mac = tk::list({app::default_font_family(app), std::to_string(mac_size), "bold"});
  return app.select(linx, mswin, mac.c_str());
}

}  // namespace

void make_fonts(app::App& app) {
  const auto family = app.select("Arial", "Arial", "TkDefaultFont");
  const auto font_size = app.select<int>(11, 12, 17);
  make_font(app, w::myFont, family, font_size, std::nullopt);
  // The Results title is the base size + 3 (+ 2 on Windows).
  make_font(app, w::myFont_results_title, family, app.select<int>(14, 14, 20),
            app.select("bold", nullptr, nullptr));
  make_font(app, w::myFont_about, family, app.select<int>(9, 9, 14), std::nullopt);
  make_font(app, w::myFont_about_title, family, app.select<int>(15, 15, 18),
            app.select("bold", "bold", "bold"));
  // This is only a stored default: a dialog's message label picks up the font when the dialog is
  // created.
  app.tk.call({"option", "add", "*Dialog.msg.font", w::myFont_about});
}

void make_toolbar_font(app::App& app) {
  make_font(app, w::toolbar_font, app::default_font_family(app), app.select<int>(9, 9, 11), std::nullopt);
}

// The 703 by 755 pixels are the size of the page area; the tabs come on top of it. The pages are
// created as frames first, because the notebook can only add windows that exist.
void build_notebook(app::App& app) {
  app.tk.call({"ttk::notebook", w::graph_screen, "-padding", "0", "-width", "703", "-height", "755"});
  app.tk.call({"grid", w::graph_screen, "-row", "0", "-column", "0", "-padx", tk::list({"4", "0"}),
               "-sticky", "nw"});
  tk::Words tab{"ttk::style", "configure", "TNotebook.Tab"};
  tk::add_option(tab, "-font", font_text(app, "Calibri 12", "Calibri 12", 17));
  tab.insert(tab.end(), {"-foreground", "#053740"});
  // The first number pads each side of the tab's text and the second pads above and below. With
  // "130 7" a tab is 260 pixels wider than its text, which spreads the two tabs across the
  // notebook.
  tk::add_option(tab, "-padding", app.select("130 7", "136 5", "125 7"));
  app.tk.call(tab);
  tk::Words button{"ttk::style", "configure", "TButton"};
  tk::add_option(button, "-background", app.select("grey75", nullptr, nullptr));
  app.tk.call(button);
  for (const char* page : {w::graph1, w::graph2})
    app.tk.call({"frame", page, "-relief", "sunken", "-borderwidth", "4"});
  app.tk.call({w::graph_screen, "add", w::graph1, "-text", "ROC curve"});
  app.tk.call({w::graph_screen, "add", w::graph2, "-text", "Plot (F₁, H₁)"});
}

void build_strip(app::App& app) {
  app.tk.call({"frame", w::extra_margin});
  app.tk.call({"grid", w::extra_margin, "-row", "1", "-column", "0", "-padx", tk::list({"4", "0"}),
               "-sticky", "nw"});
  // The lambda keeps a reference to app, so app must live as long as the interpreter can call the
  // command. The returned name is what either kind of button below is given.
  const std::string open_gi = app.command("tarvek_open_graph_interpretation",
                                          [&app](const tk::Args&) { open_close_graph_interpretation(app); });
  // Both branches create a button at the same path with the same command, so the grid call after
  // them need not know which kind it places.
  if (app.kit_style) {
    KitButtonOptions o;
    o.text = "Graph Interpretation";
    o.foreground = "gray20";
    o.font = w::myFont;
    o.command = open_gi;
    make_kit_button(app, w::graph_interpretation_button, o);
  } else {
    app.tk.call({"ttk::button", w::graph_interpretation_button, "-text", "Graph Interpretation",
                 "-command", open_gi});
  }
  tk::Words grid{"grid", w::graph_interpretation_button, "-row", "0", "-column", "0", "-sticky", "se"};
  tk::add_option(grid, "-ipady", app.select<int>(5, 7, 5));
  app.tk.call(grid);

  tk::Words label{"label", w::doi_label, "-text", std::string("DOI: ") + app::doi, "-relief", "groove",
                "-foreground", "#053740", "-cursor", "hand2"};
  tk::add_option(label, "-width", app.select<int>(69, 64, 52));
  tk::add_option(label, "-font", font_text(app, "Arial 11 bold", "Arial 11 bold", 15));
  app.tk.call(label);
  // The choice can be dereferenced directly because all three platforms have a value here; an
  // empty one would have to go through add_option.
  app.tk.call({"grid", w::doi_label, "-row", "0", "-column", "1", "-columnspan", "6", "-sticky",
               *app.select("sw", "sw", "nw")});
  const std::string open_doi = app.command("tarvek_open_doi", [&app](const tk::Args&) {
    app.launcher.open(std::string(app::doi_resolver) + app::doi, false);
  });
  app.tk.call({"bind", w::doi_label, "<ButtonPress-1>", open_doi});
}

// The panel spans rows 0 and 1 of the window, beside the notebook and the strip. Inside it the
// inputs, the central buttons and the results are stacked in rows 0, 1 and 2.
void build_right_panel(app::App& app) {
  app.tk.call({"frame", w::rightside_screen});
  app.tk.call({"grid", w::rightside_screen, "-row", "0", "-rowspan", "2", "-column", "1", "-padx",
               tk::list({"2", "0"}), "-sticky", "n"});
  app.tk.call({"frame", w::input_screen});
  app.tk.call({"grid", w::input_screen, "-row", "0", "-column", "0", "-sticky", "w"});

  tk::Words central{"frame", w::central_buttons_screen, "-relief", "flat"};
  tk::add_option(central, "-background", app.select(nullptr, nullptr, "#d7dde4"));
  tk::add_option(central, "-borderwidth", app.select<int>(std::nullopt, std::nullopt, 1));
  app.tk.call(central);
  app.tk.call({"grid", w::central_buttons_screen, "-row", "1", "-column", "0", "-sticky",
               *app.select("w", "w", "ew")});

  // The title names a font that make_fonts creates, so that function has to run first.
  app.tk.call({"labelframe", w::output_screen, "-text", "Results", "-font", w::myFont_results_title,
               "-foreground", "#053740"});
  app.tk.call({"grid", w::output_screen, "-row", "2", "-column", "0", "-sticky", "nsw", "-padx", "2"});
  // The text pad copies the frame's actual background and has no border, so the results look
  // printed on the frame instead of sitting in an edit box.
  const std::string frame_bg = app.tk.call({w::output_screen, "cget", "-background"});
  tk::Words pad{"text", w::Results_pad, "-height", "21", "-background", frame_bg, "-relief", "flat",
                "-borderwidth", "0", "-padx", "4"};
  tk::add_option(pad, "-width", app.select<int>(32, 32, 27));
  tk::add_option(pad, "-pady", app.select<int>(0, 5, 0));
  tk::add_option(pad, "-font", font_text(app, "Arial 12", "Arial 13", 15));
  app.tk.call(pad);
  app.tk.call({"grid", w::Results_pad, "-row", "0", "-column", "0"});
}

void build_status_strip(app::App& app) {
  app.tk.call({"frame", w::status, "-height", "10"});
  // Placing by coordinates keeps the strip out of the grid, so it neither moves nor widens the
  // rows and columns above. The offset depends on the window's fixed pixel height and has to
  // change with it.
  app.tk.call({"place", w::status, "-x", "0", "-y", *app.select("844", "842", "842"), "-relwidth", "1",
               "-height", "10"});
  tk::Words bar{"ttk::progressbar", w::progress_bar, "-mode", "determinate", "-maximum", "100",
                "-value", "0", "-orient", "horizontal"};
  // These lengths are repeated in progress.cpp, where bar_length uses them to work out how many
  // pixels are filled; change both together.
  tk::add_option(bar, "-length", app.select<int>(1015, 1013, 1015));
  app.tk.call(bar);
  app.tk.call({"place", w::progress_bar, "-x", "3", "-rely", "1.0", "-anchor", "sw"});
}

void show_start_picture(app::App& app) {
  // Each page needs its own label, since a Tk widget can be shown in only one place, but both
  // labels share one image, which must already exist.
  for (auto [page, picture] : {std::pair{w::graph1, w::graph1_picture}, std::pair{w::graph2, w::graph2_picture}}) {
    app.tk.call({"label", picture, "-image", w::img_graph_interpr, "-borderwidth", "0"});
    app.tk.call({"pack", picture, "-side", "top", "-anchor", "n"});
    (void)page;
  }
}

}  // namespace tarvek::shell
