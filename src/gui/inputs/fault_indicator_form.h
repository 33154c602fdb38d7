// Fault indicator forms: the look of the indicator button and its border
// frame for each fault level and platform, as data. Used by
// input_validity_control to build the indicator; unset values are not set.
#pragma once

#include <optional>
#include <string>

#include "app/platform.h"

namespace tarvek::inputs {

struct FaultIndicatorForm {
  // Border frame.
  std::optional<std::string> ring_colour;  // highlight ring; unset: the frame's default
  std::optional<double> rel_y;             // relative height within the Results text area
  std::optional<int> x;                    // horizontal offset in pixels
  // Button.
  std::optional<std::string> text;  // two lines for faults 1 and 2
  std::string anchor;  // "nw" or "ne"
  std::string foreground;
  bool disabled = false;  // fault 0: shown as a disabled button in `foreground`
  std::optional<std::string> relief;
  int border_width = 0;
  int height = 0;  // text lines
  std::optional<int> width;          // characters
  std::optional<std::string> font;   // a Tk font description
  std::optional<int> padx, pady;
  std::string cursor;
  std::optional<std::string> active_background, active_foreground;
  bool clickable = false;  // a click shows the "Input Error" dialog
};

FaultIndicatorForm fault_indicator_form(int ifault, app::Platform os);

}  // namespace tarvek::inputs
