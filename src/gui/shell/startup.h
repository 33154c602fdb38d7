// Start-up: builds the main window with every widget, default and binding,
// then (in the application) enters the event loop.
// Guarantees: no watcher has run when the window is first shown.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/app.h"

namespace tarvek::shell {

// A resource that start-up cannot do without could not be read.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name Tk registers the application under (`tk appname`, `send`, the X
// resource name); the main window's class follows from it: "Tarvek".
inline constexpr const char* application_name = "tarvek";

// A Tk interpreter named for the application, for the main window.
std::unique_ptr<tk::Interp> make_interpreter();

// Builds the whole main window into `interp` (which must have Tk).
std::unique_ptr<app::App> build_main_window(tk::Interp& interp, app::Platform os, bool kit_style,
                                       app::Dialogs& dialogs, app::Launcher& launcher);

// The whole application: returns the process exit status.
int run_application(int argc, char** argv);

}  // namespace tarvek::shell
