/*
 * Builds the About window as a single column of five rows. Opening it first destroys an earlier
 * window, then registers two Tcl commands, creates the toplevel and passes the commands' names to
 * the row builder, because Tk widgets call back by command name. The close button, Return and
 * Escape all run the same close command. The callbacks hold the application by reference, so it
 * must outlive them.
 */
#include "commands/about_window.h"

#include <string>

#include "app/doi.h"
#include "app/widgets.h"
#include "commands/context_menu.h"
#include "commands/tcl_commands.h"
#include "tk/options.h"

namespace tarvek::commands {
namespace {

namespace w = app::w;

// The paths build on one another, and statics in a file are initialised from top to bottom, so a
// parent's path must stay above its children's.
const std::string about = w::about_window;
const std::string title_label = about + ".title";
const std::string paragraph_label = about + ".paragraph";
const std::string logo_button = about + ".logo";
const std::string contact_frame = about + ".contact";
const std::string contact_text = contact_frame + ".text";
const std::string close_button = about + ".close";

constexpr const char* contact_details =
    "Contact details:\n"
    "info@example.org,\n"
    "support@example.org,\n"
    "developers@example.org";

void build_rows(app::App& app, const std::string& open_doi, const std::string& close) {
  app.tk.call({"label", title_label, "-text", "TARVEK 2.0 application", "-font", w::myFont_about_title,
               "-foreground", "#053740", "-anchor", "center"});
  // The pair is one list word: 15 pixels above the title and 5 below.
  app.tk.call({"grid", title_label, "-row", "0", "-column", "0", "-pady", tk::list({"15", "5"}),
               "-sticky", "ew"});

  // The larger macOS font needs its own line breaks to keep three lines.
  tk::Words paragraph{"label", paragraph_label, "-font", w::myFont_about, "-justify", "center"};
  tk::add_option(paragraph, "-text",
                 app.select("The TARVEK 2.0 application and its documentation\n"
                            "can be found in the project's source repository,\n"
                            "which is named \"tarvek\".",
                            "The TARVEK 2.0 application and its documentation\n"
                            "can be found in the project's source repository,\n"
                            "which is named \"tarvek\".",
                            "The TARVEK 2.0 application and its\n"
                            "documentation can be found in the project's\n"
                            "source repository, named \"tarvek\"."));
  app.tk.call(paragraph);
  // Padding on the left only moves the centred text to the right by half of it: in a 440 pixel
  // column the label spans 430 pixels and its middle lies at 225, not 220.
  app.tk.call({"grid", paragraph_label, "-row", "1", "-column", "0", "-pady", "5", "-padx",
               tk::list({"10", "0"}), "-sticky", "ew"});

  app.tk.call({"button", logo_button, "-image", w::myImg, "-borderwidth", "0", "-highlightthickness",
               "0", "-cursor", "hand2", "-command", open_doi});
  app.tk.call({"grid", logo_button, "-row", "2", "-column", "0"});

  tk::Words frame{"frame", contact_frame};
  // The width is only a request, as the sticky "ew" below stretches the frame over the column; the
  // height is what takes effect.
  tk::add_option(frame, "-width", app.select<int>(260, 250, 260));
  tk::add_option(frame, "-height", app.select<int>(65, 65, 75));
  app.tk.call(frame);
  // The frame keeps its own size whatever the text inside asks for.
  app.tk.call({"grid", "propagate", contact_frame, "0"});
  app.tk.call({"grid", "columnconfigure", contact_frame, "0", "-weight", "1"});
  // A text widget has a background of its own, so the frame's colour is read back and given to it,
  // which makes the details look like a plain label. The frame must exist by now.
  const std::string frame_bg = app.tk.call({contact_frame, "cget", "-background"});
  app.tk.call({"text", contact_text, "-height", "5", "-borderwidth", "2", "-relief", "flat",
               "-background", frame_bg, "-font", w::myFont_about});
  app.tk.call({contact_text, "tag", "configure", "centred", "-justify", "center"});
  app.tk.call({contact_text, "insert", "1.0", contact_details, "centred"});
  // Must come after the insert: a disabled text widget ignores insertions from the program as well
  // as from the user.
  app.tk.call({contact_text, "configure", "-state", "disabled"});
  app.tk.call({"grid", contact_text, "-row", "0", "-column", "0", "-sticky", "ew"});
  app.tk.call({"grid", contact_frame, "-row", "3", "-column", "0", "-sticky", "ew"});

  app.tk.call({"ttk::button", close_button, "-text", "close window", "-command", close});
  app.tk.call({"grid", close_button, "-row", "4", "-column", "0", "-pady", "10", "-padx",
               tk::list({"3", "0"})});
}

}  // namespace

void open_about(app::App& app) {
  // Tk refuses to create a widget at a path already in use, so an open window has to go first.
  close_about_window(app);
  const auto open_doi = ensure_command(app, "tarvek_about_open_doi", [&app](const tk::Args&) {
    app.launcher.open(std::string(app::doi_resolver) + app::doi, false);
  });
  const auto close =
      ensure_command(app, "tarvek_close_about_window", [&app](const tk::Args&) { close_about_window(app); });

  app.tk.call({"toplevel", about});
  app.about_window_open = true;
  app.tk.call({"wm", "title", about, "About"});
  // The choice may be empty for a platform, and then Tk sizes the window to its content. A size
  // set here stays fixed whatever the rows ask for.
  if (const auto size = app.select("440x300", "440x300", "480x320"))
    app.tk.call({"wm", "geometry", about, *size});
  app.tk.call({"wm", "resizable", about, "0", "0"});
  app.tk.call({"grid", "columnconfigure", about, "0", "-weight", "1"});

  build_rows(app, open_doi, close);

  // The main window's binding does not reach another toplevel, so this one needs its own. It is
  // lost with the window and made again at each opening.
  bind_context_menu(app, about);
  app.tk.call({"bind", about, "<Return>", close});
  app.tk.call({"bind", about, "<Escape>", close});
}

void close_about_window(app::App& app) {
  // Destroying a window the user has already closed does nothing.
  app.tk.try_call({"destroy", about});
}

}  // namespace tarvek::commands
