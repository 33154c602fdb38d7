/*
 * Carries a run from its tables to the two pages in the order build_figures, draw_figures,
 * show_figure, attach_readouts.
 */
#include "shell/figure_stage.h"

#include "analysis/analysis_results.h"
#include "analysis/roc_figures.h"
#include "analysis/run_inputs.h"
#include "app/app.h"
#include "plots/figure_view.h"

namespace tarvek::shell {

void build_figures(const app::App& app, analysis::AnalysisResults& run) {
  const analysis::AnalysisState& s = app.state;
  analysis::RocFigures figures = analysis::roc_figures(analysis::figure_inputs(s, run.tables), s.raw_data);
  run.fig1 = std::make_shared<const figure::Figure>(std::move(figures.fig1));
  run.fig2 = std::make_shared<const figure::Figure>(std::move(figures.fig2));
  // Kept with the run so that readout_at words its text in the style the figures were built with.
  run.view_style = s.act_view_style;
}

void draw_figures(app::App& app, const analysis::AnalysisResults& run, const std::function<void(double)>& waiting) {
  plots::prepare_pages(app);
  plots::draw_spare(app, run.fig1, run.fig2, waiting);
}

void show_figure(app::App& app, int index) { plots::show_spare(app, index); }

void attach_readouts(app::App& app) {
  const analysis::AnalysisState& s = app.state;
  // Must follow show_figure, which resets the readout. N, p and q are dereferenced, so they must
  // hold values by now.
  for (app::FigurePage& v : app.figure_pages) v.readout.emplace(app.results.tables, *s.N, *s.p, *s.q);
}

}  // namespace tarvek::shell
