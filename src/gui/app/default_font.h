// The family Tk's default font resolves to, for the widgets whose fonts are
// built from it on macOS. Used by the main window and the data-file row.
// Guarantees: "TkDefaultFont" itself on macOS, a family name elsewhere.
#pragma once

#include <string>

#include "app/app.h"

namespace tarvek::app {

std::string default_font_family(App& app);

}  // namespace tarvek::app
