/*
 * Keeps an exact step count in app and forwards it to the Tk bar, drawing sparingly.
 * progress_shown holds the value last given to the widget and progress_refreshed the time of the
 * last redraw. start_progress comes first, since the maximum it stores scales the later pixel
 * comparisons.
 */
#include "shell/progress.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "app/widgets.h"

namespace tarvek::shell {

namespace w = app::w;
namespace {

constexpr auto refresh_interval = std::chrono::milliseconds(30);

int bar_length(const app::App& app) { return app.select<int>(1015, 1013, 1015).value_or(1015); }

// The filled length in pixels; a value at or above the maximum is a full bar.
int filled_px(const app::App& app, std::int64_t value) {
  const std::int64_t v = std::clamp<std::int64_t>(value, 0, app.progress_maximum);
  // With maximum 10000 and a 1015-pixel bar, 5000 gives 507 pixels and so does 5001, so that step
  // needs no redraw. The lower bound of 1 avoids dividing by zero when the maximum is 0.
  return static_cast<int>(v * bar_length(app) / std::max<std::int64_t>(app.progress_maximum, 1));
}

void set_value(app::App& app) {
  if (app.progress_shown == app.progress_value) return;
  app.tk.call({w::progress_bar, "configure", "-value", std::to_string(app.progress_value)});
  app.progress_shown = app.progress_value;
}

void refresh(app::App& app) {
  set_value(app);
  app.tk.run_idle_tasks();
  app.progress_refreshed = std::chrono::steady_clock::now();
}

}  // namespace

void start_progress(app::App& app, std::int64_t maximum) {
  app.progress_maximum = maximum;
  tk::Words bar{w::progress_bar, "configure", "-mode", "determinate", "-maximum", std::to_string(maximum)};
  if (auto length = app.select<int>(1015, 1013, 1015)) bar.insert(bar.end(), {"-length", std::to_string(*length)});
  app.tk.call(bar);
  app.progress_value = 0;
  // No real value is -1, so set_value cannot take its early return and the widget does receive the
  // 0.
  app.progress_shown = -1;
  set_value(app);
}

void report_progress(app::App& app, std::int64_t steps) {
  app.progress_value += steps;
  if (filled_px(app, app.progress_value) == filled_px(app, app.progress_shown)) return;
  // Steps skipped here are not lost: they stay in progress_value and appear with the next update.
  if (std::chrono::steady_clock::now() - app.progress_refreshed < refresh_interval) return;
  refresh(app);
}

void add_progress(app::App& app, std::int64_t steps) {
  app.progress_value += steps;
  set_value(app);
}

void advance_while_drawing(app::App& app, std::int64_t value) {
  app.progress_value = std::max(app.progress_value, value);
  set_value(app);
  app.tk.draw_now();
  app.progress_refreshed = std::chrono::steady_clock::now();
}

void refresh_when_due(app::App& app) {
  if (std::chrono::steady_clock::now() - app.progress_refreshed >= refresh_interval) refresh(app);
}

void reset_progress(app::App& app) {
  app.progress_value = 0;
  set_value(app);
}

}  // namespace tarvek::shell
