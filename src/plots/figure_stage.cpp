/*
 * Takes a run's figures from its result tables to the tab pages. build_figures stores both in the
 * run, draw_figures renders them into the spare images, show_figure brings one page's spare into
 * view, and attach_readouts comes last, because showing a spare leaves its page without a readout.
 */
#include "plots/figure_stage.h"

#include "app/app.h"
#include "plots/figure_view.h"
#include "plots/roc_figures.h"

namespace tarvek::plots {

void build_figures(const app::App& app, app::AnalysisResults& run) {
  const app::AnalysisState& s = app.state;
  RocFigureInputs in;
  in.results = run.tables;
  // N, f1, h1 and raw_data are dereferenced untested, so the state must hold them before a build.
  in.n = *s.N;
  in.f1 = *s.f1;
  in.h1 = *s.h1;
  in.title = s.ROCti_print.value_or(" ");
  in.view_style = s.act_view_style;
  RocFigures figures = roc_figures(in, *s.raw_data);
  run.fig1 = std::make_shared<const figure::Figure>(std::move(figures.fig1));
  run.fig2 = std::make_shared<const figure::Figure>(std::move(figures.fig2));
}

void draw_figures(app::App& app, const app::AnalysisResults& run) {
  // The canvases must exist first: draw_spare takes the image sizes from them.
  prepare_pages(app);
  draw_spare(app, run.fig1, run.fig2);
}

void show_figure(app::App& app, int index) { show_spare(app, index); }

void attach_readouts(app::App& app) {
  const app::AnalysisState& s = app.state;
  // Reads the tables from app.results, so the run's results must be stored there beforehand.
  for (auto& v : app.figure_views) v.readout.emplace(app.results.tables, *s.N, *s.p, *s.q);
}

}  // namespace tarvek::plots
