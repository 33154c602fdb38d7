// Kit buttons: the macOS button kit's buttons, as far as this window uses
// them (text, font, colours, active colours, border, borderless mode, size in
// pixels, inner spacing, command), built from a plain Tk button.
#pragma once

#include <optional>
#include <string>

#include "app/app.h"

namespace tarvek::shell {

struct KitButtonOptions {
  std::string text;
  std::optional<std::string> font;
  std::optional<std::string> foreground;
  std::optional<std::string> background;
  std::optional<std::string> active_background;
  std::optional<std::string> active_foreground;
  std::optional<int> border_width;
  bool borderless = false;
  std::optional<int> width_px;
  std::optional<int> height_px;
  std::optional<int> pad_x;
  std::optional<int> pad_y;
  std::string command;  // a registered command name, or empty
};

void make_kit_button(app::App& app, const std::string& path, const KitButtonOptions& options);

}  // namespace tarvek::shell
