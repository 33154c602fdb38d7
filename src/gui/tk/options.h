// Options: building option words for Tk calls from optional values.
// Used wherever a widget option may be left out for a platform.
// Guarantees: an empty optional adds nothing, so Tk's default applies.
#pragma once

#include <optional>
#include <string>

#include "tk/interp.h"

namespace tarvek::tk {

inline void add_option(Words& words, const std::string& name, const std::optional<std::string>& value) {
  if (!value) return;
  words.push_back(name);
  words.push_back(*value);
}

inline void add_option(Words& words, const std::string& name, const std::optional<int>& value) {
  if (!value) return;
  words.push_back(name);
  words.push_back(std::to_string(*value));
}

// Sets the widget's option only when it holds another value: Tk redraws a
// widget at every configure, a change or not, and measures its text again.
inline void configure_if_changed(Interp& interp, const std::string& widget, const std::string& option,
                                 const std::string& value) {
  if (interp.call({widget, "cget", option}) != value) interp.call({widget, "configure", option, value});
}

}  // namespace tarvek::tk
