// ROC figures: the two figures of one analysis run, and several compared curves over the first's field, as plain
// figure data. Used by the window's figure view, the figure export and tarvek-batch; needs no Tk.
// Guarantees: the figures share the run's p-value column instead of copying it; nothing is measured or drawn here.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis_tables.h"
#include "engine/user_roc_data.h"
#include "figure/figure.h"

namespace tarvek::analysis {

// The family the main window's "Arial" resolves to on Linux, metric-compatible with it.
inline constexpr std::string_view default_font_family = "Liberation Sans";

struct RocFigureInputs {
  // The run's tables: out_field, out_CL and out_k_F1H1 are drawn. The figures
  // keep the results alive through their lattice squares.
  std::shared_ptr<const engine::RunResults> results;
  int n = 0;  // lattice resolution N of that run
  double f1 = 0.0, h1 = 0.0;
  std::string title;       // the printed title; an empty one is drawn as a single space
  std::string view_style;  // "earth", "math"; anything else is the "med" view
  std::string font_family{default_font_family};
};

struct RocFigures {
  figure::Figure fig1;  // "ROC curve": lattice, critical k-ellipses, the user's "Data" curve
  figure::Figure fig2;  // "Plot (F₁, H₁)": lattice, critical k-ellipses, k-(F₁, H₁) and its point
};

// Both figures of the run. The "Data" curve is drawn only when `user_data`
// holds points: (0, 0), the file's points in file order, (1, 1); the
// figure shares the file's points rather than copying them.
// Throws std::invalid_argument when `results` is null, n is below 1, or the
// tables lack a column or do not have (n + 1)^2 lattice rows.
RocFigures roc_figures(const RocFigureInputs& in, const engine::SharedUserRocData& user_data);
// The same from data of the caller's, copied once.
RocFigures roc_figures(const RocFigureInputs& in, const engine::UserRocData& user_data);

// One compared curve: its legend text and its points from (0, 0) to (1, 1).
struct ComparedCurveLine {
  std::string label;
  std::vector<double> x, y;
};

// Figure 1's frame, p-value field, colour bar and critical k-ellipses with
// every curve over them, each in its own colour and line style (no two alike
// up to 28 curves), and a framed legend in the plot's lower right: the
// ellipses, then the curves in order. Throws as roc_figures does.
figure::Figure compare_figure(const RocFigureInputs& in, const std::vector<ComparedCurveLine>& curves);

}  // namespace tarvek::analysis
