/*
 * Draws the compared ROC curves into one figure, or returns nothing when there are fewer than two.
 * The scores give the points of each line and the comparison gives its AUC and interval for the
 * label; the two are matched by position alone, so both must list the curves in the same order.
 */
#include "batch/comparison_figure.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "analysis/run_inputs.h"
#include "batch/roc_points.h"

namespace tarvek::batch {

namespace {

constexpr double figure_dpi = 100.0;

std::string three_decimals(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// Column 0 lives in the main vectors and column n in entry n - 1 of the additional ones. The line
// is framed by the corners: a single point (0.2, 0.7) gives x 0, 0.2, 1 and y 0, 0.7, 1.
analysis::ComparedCurveLine curve_line(const Scores& s, std::size_t column, std::string label) {
  const bool first = column == 0;
  RocPoints points = roc_points(first ? s.events : s.more_events[column - 1],
                                first ? s.non_events : s.more_non_events[column - 1]);
  analysis::ComparedCurveLine line{std::move(label), {0.0}, {0.0}};
  line.x.insert(line.x.end(), points.x.begin(), points.x.end());
  line.y.insert(line.y.end(), points.y.begin(), points.y.end());
  line.x.push_back(1.0);
  line.y.push_back(1.0);
  return line;
}

}  // namespace

std::string compared_curve_label(const ComparedCurve& c, double conf_level, bool by_group) {
  const std::string name = by_group ? std::filesystem::path(c.group).filename().string() : c.score;
  std::string label = name + ": AUC " + three_decimals(c.estimate.auc);
  if (!std::isfinite(c.estimate.ci.lo) || !std::isfinite(c.estimate.ci.hi)) return label + ", no interval";
  char level[32];
  // %g drops needless zeros: 0.95 gives "95" and 0.975 gives "97.5".
  std::snprintf(level, sizeof level, "%g", 100 * conf_level);
  return label + ", " + level + "% CI " + three_decimals(c.estimate.ci.lo) + "\u2013" + three_decimals(c.estimate.ci.hi);
}

std::optional<ComparisonFigure> comparison_figure(const AnalysisOutcome& o, int width_px, int height_px) {
  if (!o.comparison || o.comparison->curves.size() < 2 || o.compared_scores.empty()) return std::nullopt;
  const CurveComparison& c = *o.comparison;
  const bool by_group = o.compared_scores.size() == 2;
  std::vector<analysis::ComparedCurveLine> lines;
  ComparisonFigure out;
  out.name = "ROC_compare";
  std::size_t k = 0;
  for (const Scores& group : o.compared_scores) {
    out.name += "_P" + std::to_string(group.events.size()) + "_Q" + std::to_string(group.non_events.size());
    // k runs on across the groups while column restarts: with two groups of two columns, the
    // second group takes curves 2 and 3. The bound on k keeps surplus columns from reading past
    // the curves.
    for (std::size_t column = 0; column <= group.more_events.size() && k < c.curves.size(); ++column, ++k)
      lines.push_back(curve_line(group, column, compared_curve_label(c.curves[k], c.conf_level, by_group)));
  }
  out.figure = analysis::compare_figure(analysis::figure_inputs(o.state, o.results), lines);
  out.figure.dpi = figure_dpi;
  out.figure.width_in = width_px / figure_dpi;
  out.figure.height_in = height_px / figure_dpi;
  return out;
}

}  // namespace tarvek::batch
