// Comparison figure: an analysis's compared curves over its figure 1's p-value field and critical
// k-ellipses, with a legend of name, AUC and interval. Used by write_outputs with --figures.
// Guarantees: each curve is the steps roc_points gives its scores; nothing below two curves.
#pragma once

#include <optional>
#include <string>

#include "batch/batch_analysis.h"
#include "figure/figure.h"

namespace tarvek::batch {

struct ComparisonFigure {
  figure::Figure figure;
  std::string name;  // "ROC_compare_P40_Q60"; two groups: "ROC_compare_P40_Q60_P25_Q75"
};

// A curve's legend text: "marker: AUC 0.812, 95% CI 0.751–0.873", named by
// its score, or by its scores file's name when two groups are compared.
std::string compared_curve_label(const ComparedCurve& c, double conf_level, bool by_group);

// At `width_px` x `height_px` pixels at 100 dpi, like the other two figures.
std::optional<ComparisonFigure> comparison_figure(const AnalysisOutcome& outcome, int width_px, int height_px);

}  // namespace tarvek::batch
