// Menus: the menu bar, the Save menubutton's menu and the save entries.
// Built once at start-up; the Plot press enables the six save entries.
// Guarantees: every entry label and state as the window shows them.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/app.h"

namespace tarvek::commands {

// What a View menu entry runs with its style ("earth", "med", "math").
using ViewChange = std::function<void(const std::string& view_style)>;

// The menu bar with the File, View and Help menus, attached to ".".
void build_menubar(app::App& app, const ViewChange& change_view);
// The menu of the Save menubutton (the menubutton itself exists already).
void build_save_menu(app::App& app);
// Enables "Save as...", "Save" and "Save all (.zip)" in both menus.
void enable_save_entries(app::App& app);

// The index of the entry labelled exactly `label` in `menu`, if any.
std::optional<int> menu_entry(app::App& app, const std::string& menu, const std::string& label);

}  // namespace tarvek::commands
