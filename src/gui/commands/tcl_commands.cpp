/*
 * Registers a Tcl command on the first request; later requests get the name back and leave the
 * first callback in place.
 */
#include "commands/tcl_commands.h"

namespace tarvek::commands {

std::string ensure_command(app::App& app, const std::string& name, tk::Callback callback,
                           int min_args, int max_args) {
  if (!app.tk.call({"info", "commands", name}).empty()) return name;
  return app.command(name, std::move(callback), min_args, max_args);
}

}  // namespace tarvek::commands
