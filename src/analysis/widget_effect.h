// WidgetEffect: one change a press makes to an input's widgets, as data.
// Produced by the pure validation, applied to Tk by the Plot handler, compared in tests.
// Guarantees: effects are applied in list order.
#pragma once

#include <string>

#include "analysis/input_field.h"

namespace tarvek::analysis {

struct WidgetEffect {
  enum class Kind {
    background,            // the field's entry: -background
    foreground,            // the field's entry: -foreground (text colour)
    highlight_background,  // the field's entry or scale: -highlightbackground
    write_back,            // the field's watched variable; writing it runs the watcher
  };
  Kind kind;
  InputField field;
  std::string value;

  friend bool operator==(const WidgetEffect&, const WidgetEffect&) = default;
};

}  // namespace tarvek::analysis
