// The normal text colour of an entry: "black", or the application's default
// foreground "gray20" on macOS. Used wherever a press resets a text colour.
// Guarantees: always a colour Tk knows.
#pragma once

#include <string>

#include "app/app.h"

namespace tarvek::inputs {

inline std::string normal_text_colour(const app::App& app) {
  return app.select("black", "black", "gray20").value_or("black");
}

}  // namespace tarvek::inputs
