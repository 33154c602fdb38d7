/*
 * Fills one form from the fault level and the platform, with the platform's values picked by
 * adapt_os. Level 0 returns early with a flat, disabled button; other levels share a raised,
 * clickable crimson one and differ only in text and height position.
 */
#include "inputs/fault_indicator_form.h"

namespace tarvek::inputs {

namespace {

using app::adapt_os;
using app::Platform;
using S = std::optional<std::string>;
using I = std::optional<int>;
using D = std::optional<double>;

// The texts line up under the platform's font and button width; every blank
// counts.
S fault_1_text(Platform os) {
  // The line break splits the text into the two lines that the form's height of 2 provides.
  return adapt_os(os,
                  "fault 1:    Illegal input values. Altered values \n"
                  "     used, as described in the \"Help\" section",
                  "fault 1: Illegal input values. Altered values\n"
                  " used, as described in the \"Help\" section",
                  "fault 1: Illegal input values. Altered values \n"
                  "used, as described in the \"Help\" section");
}

S fault_2_text(Platform os) {
  return adapt_os(os,
                  " fault 2:       Illegal input values. Calculations \n"
                  "                         and plotting are not possible ",
                  "fault 2:   Illegal input values. Calculations\n"
                  "                    and plotting are not possible",
                  "fault 2: Illegal input values.                        \n"
                  "Calculations and plotting are not possible");
}

}  // namespace

FaultIndicatorForm fault_indicator_form(int ifault, Platform os) {
  FaultIndicatorForm f;
  // Counted in text lines and the same for all levels, so "No fault" reserves two lines as well.
  f.height = 2;
  f.padx = adapt_os<int>(os, 0, 0, 1);
  if (ifault == 0) {
    f.rel_y = adapt_os<double>(os, 0.883, 0.873, 0.88);
    f.x = adapt_os<int>(os, -2, -2, -5);
    f.text = "No fault";
    f.anchor = "nw";
    f.foreground = "#053740";
    f.disabled = true;
    f.relief = "flat";
    f.border_width = 1;
    f.width = adapt_os<int>(os, 31, 31, 27);
    f.font = adapt_os(os, "Arial 12", "Arial 12", "TkDefaultFont 14");
    f.cursor = "arrow";
    return f;
  }
  // Left unset at level 0, where the frame keeps its default ring.
  f.ring_colour = "crimson";
  f.rel_y = ifault == 1 ? adapt_os<double>(os, 0.88, 0.87, 0.88) : adapt_os<double>(os, 0.88, 0.865, 0.88);
  f.x = adapt_os<int>(os, -1, -1, -5);
  // Any level other than 0 and 1 gets the fault 2 text.
  f.text = ifault == 1 ? fault_1_text(os) : fault_2_text(os);
  f.anchor = "ne";
  f.foreground = "crimson";
  f.relief = "raised";
  f.border_width = 2;
  // The width follows the text and font: the first platform value grows from 31 at level 0 to 35
  // here, the other two stay the same.
  f.width = adapt_os<int>(os, 35, 31, 27);
  f.font = adapt_os(os, "Arial 11", "Arial 12", "TkDefaultFont 14");
  f.pady = 0;
  f.cursor = "hand2";
  f.active_background = adapt_os(os, "grey90");
  // The nullptr leaves the option unset on that platform, so Tk's default applies.
  f.active_foreground = adapt_os(os, "crimson", nullptr, "crimson");
  f.clickable = true;
  return f;
}

}  // namespace tarvek::inputs
