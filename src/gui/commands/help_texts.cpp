/*
 * Supplies the wording of the input help as plain strings, with no call to Tk. The caller passes
 * the label, the kit style and the view style, and the text is put together anew on each call, so
 * a changed style shows at once. The view style affects only the F1 and H1 texts, the kit style
 * only the short ones.
 */
#include "commands/help_texts.h"

namespace tarvek::commands {

F1_H1_messages::F1_H1_messages(std::string_view view_style) {
  // The match is exact: "earth" selects the Hit Rate wording, and any other value, an empty one
  // included, the Sensitivity wording. Both branches must fill both messages.
  if (view_style == "earth") {
    F1_button_help_msg =
        "Enter here the False Alarm Rate value, or F1 of the point (F₁, H₁) on the ROC diagram "
        "through which passes the k-ellipse for which you want to calculate the p-value\n\n"
        "            Attention: F₁<H₁, False Alarm Rate must be less than Hit Rate";
    H1_button_help_msg =
        "Enter here the Hit Rate value, or H1 of the point (F₁, H₁) on the ROC diagram "
        "through which passes the k-ellipse for which you want to calculate the p-value\n\n"
        "            Attention:\n"
        "            H₁>F₁, Hit Rate must be greater than False Alarm Rate";
  } else {
    F1_button_help_msg =
        "Enter here the (1-Specificity) value, or F1 of the point (F₁, H₁) on the ROC diagram "
        "through which passes the k-ellipse for which you want to calculate the p-value\n\n"
        "            Attention: F₁<H₁, (1-Specificity) must be less than Sensitivity";
    H1_button_help_msg =
        "Enter here the Sensitivity value, or H1 of the point (F₁, H₁) on the ROC diagram "
        "through which passes the k-ellipse for which you want to calculate the p-value\n\n"
        "            Attention:\n"
        "            H₁>F₁, Sensitivity must be greater than (1-Specificity)";
  }
}

// With the kit style on, the positives text starts with a line break; the F1 text is the same with
// it on or off.
std::string help_text(HelpLabel label, bool kit_style, std::string_view view_style) {
  // Only the four short texts get the kit style's leading line break.
  const std::string lead = kit_style ? "\n" : "";
  switch (label) {
    case HelpLabel::positives: return lead + "Enter the number of positive events 'P' here";
    case HelpLabel::negatives: return lead + "Enter the number of negative events 'Q' here";
    case HelpLabel::resolution:
      return "Slide to define the resolution, that is the number 'N' of segmentsin which the "
             "interval [0,1] is divided for the calculation of the p-valueson a square lattice "
             "in the ROC diagram\n\n* To fine-tune the resolution by one (+1/-1), you can click "
             "correspondingly on the trough right/left of the slider";
    case HelpLabel::auc:
      return "Enter the value of the AUC (Area Under the Curve) of a ROC diagram,for which you "
             "would like to calculate the p-value";
    // Both messages are built and one is returned. The temporary object ends with this statement,
    // so the result has to be a string of its own and not a view into it.
    case HelpLabel::f1: return F1_H1_messages(view_style).F1_button_help_msg;
    case HelpLabel::h1: return F1_H1_messages(view_style).H1_button_help_msg;
    case HelpLabel::title: return lead + "Here you can enter the diagram title of your choice";
    case HelpLabel::data: return lead + "Choose the data file you want to feed into the algorithm";
  }
  // Reached only by a value that no case names; the caller then gets an empty text.
  return {};
}

}  // namespace tarvek::commands
