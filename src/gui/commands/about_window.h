// The About window: title, where the application is kept, the logo that
// opens the publication, the contact addresses and a close button.
// Opened from the Help menu; at most one exists at a time.
#pragma once

#include "app/app.h"

namespace tarvek::commands {

// The About window; an open one is replaced.
void open_about(app::App& app);
// Return and Escape in the About window; a closed window is left alone.
void close_about_window(app::App& app);

}  // namespace tarvek::commands
