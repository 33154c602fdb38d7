// Figure stage: the part of a run that turns its tables into the two figures
// on their pages, with toolbars and readouts. The run control calls these in
// its fixed order, between which it advances the progress bar.
// Guarantees: the figures and the readout lattice come from the same run.
#pragma once

namespace tarvek::app {
struct App;
}  // namespace tarvek::app

namespace tarvek::shell {

// Builds figure 1 and figure 2 from the last run's tables and the accepted
// values into app.results.
void build_figures(app::App& app);
// Starts drawing figure `index` (0 or 1) of app.results in the background;
// draw_figure then only puts it on its page.
void start_figure(app::App& app, int index);
// Shows figure `index` (0 or 1) of app.results on its page.
void draw_figure(app::App& app, int index);
// Gives both figures the readout lattice of the run that drew them.
void attach_readouts(app::App& app);

}  // namespace tarvek::shell
