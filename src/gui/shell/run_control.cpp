#include "shell/run_control.h"

#include <cmath>
#include <exception>

#include "analysis/run_inputs.h"
#include "app/widgets.h"
#include "engine/analysis_tables.h"
#include "engine/engine_error.h"
#include "engine/limits.h"
#include "shell/figure_stage.h"
#include "shell/progress.h"
#include "shell/results_panel.h"

namespace tarvek::shell {

namespace w = app::w;
namespace {

template <class T>
bool same(const std::optional<T>& current, const std::optional<T>& snapshot) {
  // A snapshot field that is nothing equals no value.
  return current && snapshot && *current == *snapshot;
}

// Values a run can take: set, and within the ranges validation accepts.
// After a critical press p, q or the AUC may hold a rejected number, which a
// view change must not hand to the engine.
bool runnable(const analysis::AnalysisState& s) {
  auto count_ok = [](const std::optional<std::int64_t>& c) {
    return c && *c >= 1 && *c <= engine::max_count;
  };
  auto within = [](const std::optional<double>& v, double lo, double hi) { return v && *v >= lo && *v <= hi; };
  return count_ok(s.p) && count_ok(s.q) && s.N && *s.N >= 1 && *s.N <= engine::max_resolution &&
         within(s.uauc, 0.5, 1.0) && within(s.f1, 0.0, 1.0) && within(s.h1, 0.0, 1.0) && *s.f1 <= *s.h1;
}

}  // namespace

std::int64_t progress_maximum(int n) {
  const std::int64_t side = static_cast<std::int64_t>(n) + 1;
  return 3 * side * side + 2002;
}

bool run_needed(const analysis::AnalysisState& s) {
  if (s.ifault == 2) return false;
  const bool unchanged = same(s.p, s.p_old) && same(s.q, s.q_old) && same(s.N_entry, s.N_old) &&
                         same(s.uauc, s.uauc_old) && same(s.f1, s.f1_old) && same(s.h1, s.h1_old) &&
                         same(s.ROCti, s.ROCti_old) &&
                         (s.raw_data == s.raw_data_old || *s.raw_data == *s.raw_data_old) &&
                         s.view_style_old == s.act_view_style;  // a View choice no run could follow yet
  return !unchanged;
}

void run_decision(app::App& app) {
  if (run_needed(app.state)) calc_n_plot(app);
}

void calc_n_plot(app::App& app) {
  analysis::AnalysisState& s = app.state;
  if (!runnable(s)) return;
  const std::int64_t side = static_cast<std::int64_t>(*s.N) + 1;
  const std::int64_t cells = side * side;

  start_progress(app, progress_maximum(*s.N));

  // The run is made aside; only once its figures are drawn does it replace
  // the previous run, everywhere at once.
  analysis::AnalysisResults run;
  try {
    engine::RunInputs in = analysis::run_inputs(s);
    in.max_lattice_helpers = app.threads - 1;
    run.tables = std::make_shared<engine::RunResults>(
        engine::calc_results(in, [&app](std::int64_t steps) { report_progress(app, steps); }));
  } catch (const std::exception& e) {
    reset_progress(app);
    app.dialogs.error_box("Calculation Error", e.what());
    return;
  }
  // The drawing fills figure 1's share of the bar as it goes.
  const std::int64_t drawing_from = app.progress_value;
  try {
    build_figures(app, run);
    draw_figures(app, run, [&app, drawing_from, cells](double part) {
      advance_while_drawing(app, drawing_from + static_cast<std::int64_t>(part * static_cast<double>(cells)));
    });
  } catch (const std::exception& e) {
    reset_progress(app);
    app.dialogs.error_box("Drawing Error", std::string("The figures could not be drawn: ") + e.what());
    return;
  }

  app.results = std::move(run);
  show_figure(app, 0);
  add_progress(app, drawing_from + cells - app.progress_value);
  // Figure 2's page is shown next: figure 1 is drawn on the screen only once
  // its page comes back, unless the screen is due a refresh anyway.
  refresh_when_due(app);
  app.tk.call({w::graph_screen, "select", "1"});
  show_figure(app, 1);
  add_progress(app, cells);  // figure 2, without a refresh
  s.situation = 1;
  attach_readouts(app);
  write_results_panel(app);
  // The bar has been full since figure 2, so these steps change nothing on
  // the screen: no refresh, which would draw the second page only for the
  // first to replace it at once.
  add_progress(app, cells);

  s.p_old = s.p;
  s.q_old = s.q;
  s.N_old = s.N;
  s.uauc_old = s.uauc;
  s.f1_old = s.f1;
  s.h1_old = s.h1;
  s.ROCti_old = s.ROCti;
  s.view_style_old = app.results.view_style;
  s.raw_data_old = s.raw_data;

  app.tk.call({w::graph_screen, "select", "0"});
  app.last_run_progress = app.progress_value;
  reset_progress(app);
}

void toggle_view(app::App& app, const std::string& view_style) {
  app.state.act_view_style = view_style;
  // Before the first run, and after a press whose inputs were rejected as
  // unusable, only the style is kept: the user was told nothing can be
  // computed, so no run may go ahead with what those inputs left behind.
  if (app.state.situation == 0 || app.state.ifault >= 2) return;
  calc_n_plot(app);
}

}  // namespace tarvek::shell
