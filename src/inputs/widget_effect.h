// WidgetEffect: one change a press makes to a widget, as data. Produced by
// the pure validation, applied to Tk by the Plot handler, compared in tests.
// Guarantees: effects are applied in list order.
#pragma once

#include <string>

namespace tarvek::inputs {

struct WidgetEffect {
  enum class Kind {
    background,            // widget's -background
    foreground,            // widget's -foreground (text colour)
    highlight_background,  // widget's -highlightbackground
    write_back,            // target is a watched variable; writing it runs the watcher
  };
  Kind kind;
  std::string target;  // widget path or variable name
  std::string value;

  friend bool operator==(const WidgetEffect&, const WidgetEffect&) = default;
};

}  // namespace tarvek::inputs
