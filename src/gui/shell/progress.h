// Progress: the status strip's bar during a run. The value is kept exactly;
// the screen is refreshed only when the bar would look different, at most
// about every 30 ms, so a run at N = 1000 is not slowed by thousands of redraws.
// Guarantees: at every point where the run sets the bar outright (start,
// figure 2 drawn, end) the widget shows the exact value.
#pragma once

#include <cstdint>

#include "app/app.h"

namespace tarvek::shell {

// Sets the bar up for a run: determinate, this maximum, value 0.
void start_progress(app::App& app, std::int64_t maximum);
// The run's progress hook: adds `steps`; refreshes (idle tasks only, never
// input) when the bar's filled length has changed and the last refresh is
// about 30 ms old.
void report_progress(app::App& app, std::int64_t steps);
// Adds `steps` and shows the exact value, without a refresh.
void add_progress(app::App& app, std::int64_t steps);
// While the figures are drawn on other threads: raises the value to `value`
// (never lowers it), shows it, and keeps the window drawn: idle tasks and
// the window system's requests to draw, never input, which waits.
void advance_while_drawing(app::App& app, std::int64_t value);
// Refreshes when the last refresh is about 30 ms old, as the run's progress
// hook would; the value is the one already given to the widget.
void refresh_when_due(app::App& app);
// Empties the bar.
void reset_progress(app::App& app);

}  // namespace tarvek::shell
