// Run inputs: what the engine and the two figures take from the accepted
// values of an AnalysisState. Used by the window's run and by tarvek-batch, so
// both compute and draw from the same values. Needs every accepted value set.
#pragma once

#include <memory>

#include "analysis/analysis_state.h"
#include "analysis/roc_figures.h"
#include "engine/analysis_tables.h"

namespace tarvek::analysis {

// The engine's inputs for a run.
engine::RunInputs run_inputs(const AnalysisState& s);

// The figures' inputs for the run whose tables are `results`.
RocFigureInputs figure_inputs(const AnalysisState& s, std::shared_ptr<const engine::RunResults> results);

}  // namespace tarvek::analysis
