#include "plots/figure_stage.h"

#include "app/app.h"
#include "plots/figure_view.h"
#include "plots/roc_figures.h"

namespace tarvek::plots {

void build_figures(app::App& app) {
  const app::AnalysisState& s = app.state;
  RocFigureInputs in;
  in.results = app.results.tables;
  in.n = *s.N;
  in.f1 = *s.f1;
  in.h1 = *s.h1;
  in.title = s.ROCti_print.value_or(" ");
  in.view_style = s.act_view_style;
  RocFigures figures = roc_figures(in, s.raw_data);
  app.results.fig1 = std::make_shared<const figure::Figure>(std::move(figures.fig1));
  app.results.fig2 = std::make_shared<const figure::Figure>(std::move(figures.fig2));
}

void start_figure(app::App& app, int index) {
  prepare_figure(app, index, index == 0 ? app.results.fig1 : app.results.fig2);
}

void draw_figure(app::App& app, int index) {
  show_figure(app, index, index == 0 ? app.results.fig1 : app.results.fig2);
}

void attach_readouts(app::App& app) {
  const app::AnalysisState& s = app.state;
  for (auto& v : app.figure_views) v.readout.emplace(app.results.tables, *s.N, *s.p, *s.q);
}

}  // namespace tarvek::plots
