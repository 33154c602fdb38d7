// AnalysisResults: what one run produces, kept until the next run.
// Written by the run control, read by the Results panel, plots and export.
// Guarantees: `tables` is empty until the first completed run; the figures
// are those drawn from the same run's tables.
#pragma once

#include <memory>
#include <string>

#include "engine/analysis_tables.h"
#include "figure/figure.h"

namespace tarvek::analysis {

struct AnalysisResults {
  // The five tables and the scalars of the last completed run; shared with
  // the readout of the figures drawn from them, so nothing is copied.
  std::shared_ptr<engine::RunResults> tables;
  std::shared_ptr<const figure::Figure> fig1;  // "ROC curve"
  std::shared_ptr<const figure::Figure> fig2;  // "Plot (F₁, H₁)"
  // The view style the figures were drawn in. The View menu's choice may
  // differ while no run could follow it; the readout speaks the figures' terms.
  std::string view_style;
};

}  // namespace tarvek::analysis
