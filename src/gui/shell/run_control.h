// Run control: decides whether a Plot press runs, carries a run through its
// stages while the progress bar advances, and re-runs on a view change.
// Guarantees: a run replaces the previous one (results, figures, readout,
// Results panel, snapshot) only when it completes, all at once.
#pragma once

#include <cstdint>
#include <string>

#include "app/app.h"

namespace tarvek::shell {

// The progress bar's maximum for a run at resolution n: 3 (n + 1)^2 + 2002.
std::int64_t progress_maximum(int n);

// True unless the fault level is 2 or every accepted value, and the view style
// chosen, equals the snapshot.
bool run_needed(const analysis::AnalysisState& state);
// The run decision: calls calc_n_plot when run_needed.
void run_decision(app::App& app);
// One complete run. A stage that fails shows a "Calculation Error" or a
// "Drawing Error" box and leaves the previous run shown and saved everywhere.
void calc_n_plot(app::App& app);
// Stores the view style; runs again once a run has drawn, unless the last
// press ended at fault level 2.
void toggle_view(app::App& app, const std::string& view_style);

}  // namespace tarvek::shell
