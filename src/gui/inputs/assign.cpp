/*
 * Collects the raw input texts, passes them with the current colours to the validation, and
 * carries out the widget effects it returns. Validation itself touches no widget: it fills
 * app.state and a list, which apply_effects then works through in order.
 */
#include "inputs/assign.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/number_reading.h"
#include "analysis/validation.h"
#include "app/widgets.h"
#include "engine/limits.h"
#include "inputs/change_watcher.h"
#include "inputs/data_file_row.h"
#include "inputs/input_widgets.h"
#include "inputs/normal_colour.h"
#include "tk/options.h"

namespace tarvek::inputs {

namespace {

namespace w = app::w;

std::string entry(app::App& app, const char* path) { return app.tk.call({path, "get"}); }

// Text that is no finite number counts as 0. The clamp comes before the cast, because converting a
// double outside int's range is undefined; a reading of -3 becomes 0.
int slider_value(app::App& app) {
  // The scale holds whole numbers from 0 to the engine's maximum resolution.
  const auto v = analysis::read_number(app.tk.call({w::Resolution_Slider, "get"}));
  if (!v || !std::isfinite(*v)) return 0;
  return static_cast<int>(std::clamp(std::round(*v), 0.0, double{engine::max_resolution}));
}

// Colours go to the widget, but a corrected value goes to its Tcl variable, which also sets off
// the change watcher's write trace.
void apply_effects(app::App& app, const std::vector<analysis::WidgetEffect>& effects) {
  using Kind = analysis::WidgetEffect::Kind;
  for (const auto& e : effects) {
    switch (e.kind) {
      case Kind::background:
        tk::configure_if_changed(app.tk, entry_of(e.field), "-background", e.value);
        break;
      case Kind::foreground:
        tk::configure_if_changed(app.tk, entry_of(e.field), "-foreground", e.value);
        break;
      case Kind::highlight_background:
        tk::configure_if_changed(app.tk, entry_of(e.field), "-highlightbackground", e.value);
        break;
      case Kind::write_back:
        app.tk.set_var(variable_of(e.field), e.value);
        break;
    }
  }
}

}  // namespace

void assign(app::App& app) {
  analysis::EntryTexts texts;
  texts.positives = entry(app, w::Positives_entry);
  texts.negatives = entry(app, w::Negatives_entry);
  texts.slider = slider_value(app);
  texts.uauc = entry(app, w::AUC_entry);
  texts.f1 = entry(app, w::F1_entry);
  texts.h1 = entry(app, w::H1_entry);
  texts.title = entry(app, w::Title_entry);
  const analysis::EntryLook look{normal_text_colour(app),
                       app.tk.call({w::output_screen, "cget", "-background"})};

  std::vector<analysis::WidgetEffect> effects;
  analysis::validate_inputs(texts, look, app.state, effects);
  apply_effects(app, effects);
  load_data_file(app);
  // Comes last, so that it overrides any label the watcher set during the write-backs.
  set_plot_label(app, PlotLabel::plot);
}

}  // namespace tarvek::inputs
