// Tcl commands of the command layer: each handler is registered once under
// a fixed name, however often the menus or windows naming it are built.
// Guarantees: building a window twice never stacks a second registration.
#pragma once

#include <string>

#include "app/app.h"

namespace tarvek::commands {

// Registers `name` unless a command of that name exists; returns the name.
std::string ensure_command(app::App& app, const std::string& name, tk::Callback callback,
                           int min_args = 0, int max_args = 0);

}  // namespace tarvek::commands
