// Figure stage: the part of a run that turns its tables into the two figures
// on their pages, with toolbars and readouts. The run control calls these in
// its fixed order, between which it advances the progress bar.
// Guarantees: nothing shown changes until both figures are drawn; the figures
// and the readout lattice shown come from the same run.
#pragma once

#include <functional>

namespace tarvek::analysis {
struct AnalysisResults;
}  // namespace tarvek::analysis

namespace tarvek::app {
struct App;
}  // namespace tarvek::app

namespace tarvek::shell {

// Builds figure 1 and figure 2 of `run` from its tables and the accepted values.
void build_figures(const app::App& app, analysis::AnalysisResults& run);
// Draws both figures of `run` for their pages without showing them, calling
// `waiting` with the part done (0 to 1) every few hundredths of a second
// meanwhile; throws when either cannot be drawn, leaving everything shown as
// it was.
void draw_figures(app::App& app, const analysis::AnalysisResults& run, const std::function<void(double)>& waiting);
// Shows figure `index` (0 or 1) as draw_figures drew it.
void show_figure(app::App& app, int index);
// Gives both figures the readout lattice of the run in app.results.
void attach_readouts(app::App& app);

}  // namespace tarvek::shell
