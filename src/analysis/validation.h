// Validation of a Plot press: from the entry texts and the previous state to
// the accepted values, messages, fault level and widget effects. Used by
// `assign`; pure, so every rule is tested without Tk. Guarantees: never throws.
#pragma once

#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/widget_effect.h"

namespace tarvek::analysis {

// What the entries and the slider held when Plot was pressed.
struct EntryTexts {
  std::string positives, negatives;
  int slider = 0;  // 0 ... 1000
  std::string uauc, f1, h1, title;
};

// Colours that depend on the platform and the window.
struct EntryLook {
  std::string normal_text;         // "black", or "gray20" on macOS
  std::string results_background;  // background of the "Results" frame
};

inline constexpr double uauc_substitute = 0.51;
inline constexpr double f1_substitute = 0.65;
inline constexpr double h1_substitute = 0.75;

// Everything a press checks before it takes the data file: empties the
// message lists, then checks P, Q, resolution, AUC, F1, H1, the title and
// the order of F1 and H1, updating `state` and appending to `effects`.
void validate_inputs(const EntryTexts& texts, const EntryLook& look, AnalysisState& state,
                     std::vector<WidgetEffect>& effects);

// Appends a non-critical message and raises the fault level to at least 1.
void add_non_critical(AnalysisState& state, std::string message);
// Appends a critical message and sets the fault level to 2.
void add_critical(AnalysisState& state, std::string message);

}  // namespace tarvek::analysis
