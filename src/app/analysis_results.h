// AnalysisResults: what one run produces, kept until the next run.
// Written by the run control, read by the Results panel, plots and export.
// Guarantees: `tables` is empty until the first completed run.
#pragma once

#include <optional>

#include "engine/analysis_tables.h"

namespace tarvek::app {

struct AnalysisResults {
  // The five tables and the scalars of the last completed run.
  std::optional<engine::RunResults> tables;
};

}  // namespace tarvek::app
