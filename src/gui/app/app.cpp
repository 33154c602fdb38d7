/*
 * Keeps each new Tcl command in the App's list and returns its name.
 */
#include "app/app.h"

namespace tarvek::app {

std::string App::command(const std::string& name, tk::Callback callback, int min_args,
                         int max_args) {
  commands.emplace_back(tk, name, std::move(callback), min_args, max_args);
  return name;
}

}  // namespace tarvek::app
