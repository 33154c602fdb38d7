// Help: the help texts of the input captions, the "Help" box and the help
// page.
// Guarantees: F1 and H1 texts follow the view style at the moment of the click.
#pragma once

#include <filesystem>
#include <string>

#include "app/app.h"
#include "commands/help_texts.h"

namespace tarvek::commands {

// A "Help" information box with `text`; returns when it is closed.
void popup(app::App& app, const std::string& text);
// The box of one help label, with the text for the current style.
void show_help(app::App& app, HelpLabel label);

// The address handed to the browser for the help page at `page`: a file://
// URL on macOS (Safari wants one), the plain path elsewhere.
std::string help_page_address(app::Platform os, const std::filesystem::path& page);
// Opens "Help.html" in a new browser tab; a failure shows nothing.
void open_help(app::App& app);

}  // namespace tarvek::commands
