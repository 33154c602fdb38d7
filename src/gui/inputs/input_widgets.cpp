/*
 * Gives the widget path and the Tcl variable for each input field, so that callers can work with
 * InputField values alone.
 */
#include "inputs/input_widgets.h"

#include "app/widgets.h"

namespace tarvek::inputs {

namespace w = app::w;
using analysis::InputField;

// Resolution leads to the slider, so options set through this path must be ones a Tk scale knows
// too.
const char* entry_of(InputField field) {
  switch (field) {
    case InputField::positives: return w::Positives_entry;
    case InputField::negatives: return w::Negatives_entry;
    case InputField::resolution: return w::Resolution_Slider;
    case InputField::uauc: return w::AUC_entry;
    case InputField::f1: return w::F1_entry;
    case InputField::h1: return w::H1_entry;
    case InputField::title: return w::Title_entry;
  }
  // Reached only by a value outside the listed fields; it then counts as the title.
  return w::Title_entry;
}

const char* variable_of(InputField field) {
  switch (field) {
    case InputField::positives: return w::sv_positives;
    case InputField::negatives: return w::sv_negatives;
    case InputField::resolution: return w::iv_slider;
    case InputField::uauc: return w::sv_uauc;
    case InputField::f1: return w::sv_f1;
    case InputField::h1: return w::sv_h1;
    case InputField::title: return w::sv_title;
  }
  return w::sv_title;
}

}  // namespace tarvek::inputs
