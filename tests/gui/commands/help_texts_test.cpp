// The help labels' texts: exact wording per widget style and view style.
#include "commands/help_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvek::commands {
namespace {

// Must stay above the four texts below: objects at namespace scope in one file are initialised in
// the order they are defined, and each text is built from this one.
const std::string indent(12, ' ');

const std::string f1_earth =
    "Enter here the False Alarm Rate value, or F1 of the point (F₁, H₁) on the ROC diagram through "
    "which passes the k-ellipse for which you want to calculate the p-value\n\n" +
    indent + "Attention: F₁<H₁, False Alarm Rate must be less than Hit Rate";
// The F1 text puts its condition on the same line as "Attention:", while the H1 text breaks the
// line and indents the condition again. The comparison is exact, so both layouts have to be kept.
const std::string h1_earth =
    "Enter here the Hit Rate value, or H1 of the point (F₁, H₁) on the ROC diagram through which "
    "passes the k-ellipse for which you want to calculate the p-value\n\n" +
    indent + "Attention:\n" + indent + "H₁>F₁, Hit Rate must be greater than False Alarm Rate";
// Same layout as the earth pair, with (1-Specificity) in place of False Alarm Rate and Sensitivity
// in place of Hit Rate.
const std::string f1_other =
    "Enter here the (1-Specificity) value, or F1 of the point (F₁, H₁) on the ROC diagram through "
    "which passes the k-ellipse for which you want to calculate the p-value\n\n" +
    indent + "Attention: F₁<H₁, (1-Specificity) must be less than Sensitivity";
const std::string h1_other =
    "Enter here the Sensitivity value, or H1 of the point (F₁, H₁) on the ROC diagram through "
    "which passes the k-ellipse for which you want to calculate the p-value\n\n" +
    indent + "Attention:\n" + indent + "H₁>F₁, Sensitivity must be greater than (1-Specificity)";

// Builds one F1_H1_messages object per style name and checks both of its texts, so two styles that
// share a wording are still each looked up by their own name.
TEST(F1H1Messages, EachStyleGivesItsTwoTexts) {
  struct Row {
    const char* style;
    // References to the namespace-level strings above, which outlive the table.
    const std::string& f1;
    const std::string& h1;
  };
  const Row rows[] = {
      {"earth", f1_earth, h1_earth},
      {"med", f1_other, h1_other},
      {"math", f1_other, h1_other},  // shares the medical wording
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.style);
    const F1_H1_messages m(r.style);
    EXPECT_EQ(m.F1_button_help_msg, r.f1);
    EXPECT_EQ(m.H1_button_help_msg, r.h1);
  }
}

// Asks for each label twice, without and with the kit flag. The flag may add one leading line
// break and nothing else, so a single standard text serves both checks.
TEST(HelpText, EachLabelInBothWidgetStyles) {
  struct Row {
    HelpLabel label;
    const char* name;
    std::string standard;
    // True for the four labels whose kit text starts with a newline: P, Q, Title and Data.
    bool kit_adds_line_break;
  };
  const std::string resolution =
      "Slide to define the resolution, that is the number 'N' of segmentsin which the interval [0,1] "
      "is divided for the calculation of the p-valueson a square lattice in the ROC diagram\n\n"
      "* To fine-tune the resolution by one (+1/-1), you can click correspondingly on the trough "
      "right/left of the slider";
  const Row rows[] = {
      {HelpLabel::positives, "P", "Enter the number of positive events 'P' here", true},
      {HelpLabel::negatives, "Q", "Enter the number of negative events 'Q' here", true},
      {HelpLabel::resolution, "Resolution", resolution, false},
      {HelpLabel::auc, "AUC",
       "Enter the value of the AUC (Area Under the Curve) of a ROC diagram,for which you would like "
       "to calculate the p-value",
       false},
      {HelpLabel::f1, "F1", f1_earth, false},
      {HelpLabel::h1, "H1", h1_earth, false},
      {HelpLabel::title, "Title", "Here you can enter the diagram title of your choice", true},
      {HelpLabel::data, "Data", "Choose the data file you want to feed into the algorithm", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(help_text(r.label, false, "earth"), r.standard);
    // The parentheses are needed: without them the + would bind to the empty string alone, and the
    // rows with a line break would expect just a newline. For P the expected text is a newline
    // followed by "Enter the number of positive events 'P' here".
    EXPECT_EQ(help_text(r.label, true, "earth"), (r.kit_adds_line_break ? "\n" : "") + r.standard);
  }
}

// Runs each style with the kit flag off and on and expects the same text, so no line break may
// slip into the F1 and H1 texts in kit style.
TEST(HelpText, F1AndH1FollowTheViewStyleOnly) {
  for (bool kit : {false, true}) {
    EXPECT_EQ(help_text(HelpLabel::f1, kit, "med"), f1_other);
    EXPECT_EQ(help_text(HelpLabel::h1, kit, "math"), h1_other);
    EXPECT_EQ(help_text(HelpLabel::h1, kit, "earth"), h1_earth);
  }
}

}  // namespace
}  // namespace tarvek::commands
