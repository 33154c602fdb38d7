/*
 * Names the default font's family, asking Tk at each call except on macOS.
 */
#include "app/default_font.h"

namespace tarvek::app {

std::string default_font_family(App& app) {
  if (app.os == Platform::macos_os) return "TkDefaultFont";
  return app.tk.call({"font", "actual", "TkDefaultFont", "-family"});
}

}  // namespace tarvek::app
