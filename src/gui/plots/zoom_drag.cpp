/*
 * Turns a press, a drag and a release of mouse button 1 into a new zoom view. The state shared by
 * the steps is the page's drag_start: press sets it, drag_to and release do nothing without it,
 * and drop_drag clears it. The motion events arrive through drag_to, which the canvas's own motion
 * binding calls.
 */
#include "plots/zoom_drag.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "analysis/zoom_rectangle.h"
#include "app/app.h"
#include "plots/figure_toolbar.h"
#include "plots/figure_view.h"

namespace tarvek::plots {
namespace {

// Rounds to the nearest whole pixel, so a plot edge at 12.6 becomes "13".
std::string px(double v) { return std::to_string(static_cast<int>(std::lround(v))); }

// Reads a whole number, which is what Tk puts in for %x and %y; text that is not a number gives 0.
double to_double(const std::string& text) {
  int v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// The pointer held inside the plot area, so the band never leaves it.
figure::Point clamp_to_plot(const app::FigurePage& v, double x, double y) {
  const figure::Rect& r = v.layout.transform.plot();
  return {std::clamp(x, r.x, r.right()), std::clamp(y, r.y, r.bottom())};
}

void press(app::App& app, int index, double x, double y) {
  app::FigurePage& v = app.figure_page(index);
  if (!v.zoom_mode || !v.figure || !v.layout.transform.contains_pixel({x, y})) return;
  v.drag_start = figure::Point{x, y};
}

void release(app::App& app, int index, double x, double y) {
  app::FigurePage& v = app.figure_page(index);
  if (!v.drag_start) return;
  // Worked out before drop_drag, which clears the drag_start read here.
  const auto view = analysis::zoom_rectangle(v.layout.transform, *v.drag_start, {x, y});
  drop_drag(app, index);
  // Without a view the band is gone, but the history and the picture stay as they were.
  if (!view) return;
  v.views->push(*view);
  render_view(app, index);
  update_toolbar(app, index);
}

}  // namespace

void bind_zoom_drag(app::App& app, int index) {
  const std::string n = std::to_string(index + 1);
  const app::FigurePage& v = app.figure_page(index);
  const std::string on_press = app.command(
      "tarvek_zoom_press" + n,
      [&app, index](const tk::Args& a) { press(app, index, to_double(a[0]), to_double(a[1])); }, 2, 2);
  const std::string on_release = app.command(
      "tarvek_zoom_release" + n,
      [&app, index](const tk::Args& a) { release(app, index, to_double(a[0]), to_double(a[1])); }, 2, 2);
  app.tk.call({"bind", v.canvas, "<ButtonPress-1>", on_press + " %x %y"});
  app.tk.call({"bind", v.canvas, "<ButtonRelease-1>", on_release + " %x %y"});
}

void drag_to(app::App& app, int index, double x, double y) {
  app::FigurePage& v = app.figure_page(index);
  if (!v.drag_start) return;
  const figure::Point b = clamp_to_plot(v, x, y);
  const std::string x0 = px(v.drag_start->x), y0 = px(v.drag_start->y), x1 = px(b.x), y1 = px(b.y);
  // The first motion of a drag finds no band and creates it; later ones only move its corners.
  if (app.tk.call({v.canvas, "find", "withtag", "rubberband"}).empty())
    app.tk.call({v.canvas, "create", "rectangle", x0, y0, x1, y1, "-outline", "black", "-dash", "4 4",
                 "-tags", "rubberband"});
  else
    app.tk.call({v.canvas, "coords", "rubberband", x0, y0, x1, y1});
}

// May be called with no drag under way: Tk ignores a delete for a tag that no item has.
void drop_drag(app::App& app, int index) {
  app::FigurePage& v = app.figure_page(index);
  v.drag_start.reset();
  app.tk.call({v.canvas, "delete", "rubberband"});
}

}  // namespace tarvek::plots
