#include "shell/figure_stage.h"

#include "analysis/roc_figures.h"
#include "analysis/run_inputs.h"
#include "app/app.h"
#include "plots/figure_view.h"

namespace tarvek::shell {

void build_figures(app::App& app) {
  const analysis::AnalysisState& s = app.state;
  analysis::RocFigures figures = analysis::roc_figures(analysis::figure_inputs(s, app.results.tables), s.raw_data);
  app.results.fig1 = std::make_shared<const figure::Figure>(std::move(figures.fig1));
  app.results.fig2 = std::make_shared<const figure::Figure>(std::move(figures.fig2));
}

void start_figure(app::App& app, int index) {
  plots::prepare_figure(app, index, index == 0 ? app.results.fig1 : app.results.fig2);
}

void draw_figure(app::App& app, int index) {
  plots::show_figure(app, index, index == 0 ? app.results.fig1 : app.results.fig2);
}

void attach_readouts(app::App& app) {
  const analysis::AnalysisState& s = app.state;
  for (app::FigurePage& v : app.figure_pages) v.readout.emplace(app.results.tables, *s.N, *s.p, *s.q);
}

}  // namespace tarvek::shell
