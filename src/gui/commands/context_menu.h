// Context menu: Cut, Copy, Paste and Clear on the widget under the pointer.
// Built at start-up and posted by mouse button 3 in the main and About windows.
// Guarantees: Paste inserts the application's copied text, not the clipboard's.
#pragma once

#include <string>

#include "app/app.h"

namespace tarvek::commands {

// Builds the menu, all entries disabled, and binds mouse button 3 of the
// main window to it.
void build_context_menu(app::App& app);
// Mouse button 3 anywhere in `toplevel` (and its children) opens the menu.
void bind_context_menu(app::App& app, const std::string& toplevel);

// Mouse button 3 over `widget` at screen position (x_root, y_root).
void prepare_popup(app::App& app, const std::string& widget, int x_root, int y_root);
// Posts the menu at (x_root, y_root) and releases its pointer grab.
void do_popup(app::App& app, int x_root, int y_root);
void popupFocusOut(app::App& app);
void cut_text(app::App& app);
void copy_text(app::App& app);
void paste_text(app::App& app);
void clear_text(app::App& app);

}  // namespace tarvek::commands
