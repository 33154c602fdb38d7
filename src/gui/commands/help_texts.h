// Help texts: what each help label of the input panel says, by widget style
// and, for F1 and H1, by view style. Pure text, used by the "Help" boxes.
// Guarantees: the texts are the window's own, character for character.
#pragma once

#include <string>
#include <string_view>

namespace tarvek::commands {

enum class HelpLabel { positives, negatives, resolution, auc, f1, h1, title, data };

// The two help texts of F1 and H1 for one view style: "earth" has its own
// wording, every other style ("med", "math") shares the other one.
class F1_H1_messages {
 public:
  explicit F1_H1_messages(std::string_view view_style);

  std::string F1_button_help_msg;
  std::string H1_button_help_msg;
};

// The text the help label shows; the kit style starts four of them with a
// line break.
std::string help_text(HelpLabel label, bool kit_style, std::string_view view_style);

}  // namespace tarvek::commands
