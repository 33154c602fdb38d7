#include "figure/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "figure/draw_progress.h"
#include "figure/line_points_memo.h"
#include "figure/marker_stamps.h"
#include "figure/polyline_simplify.h"

namespace tarvek::figure {

namespace {

Pen pen_for(const Stroke& s, double pt) {
  Pen pen{s.color, s.width_pt * pt, {}};
  // Dash lengths grow with the line, as a pen's would.
  const double unit = std::max(s.width_pt, 0.5) * pt;
  switch (s.style) {
    case LineStyle::solid: break;
    case LineStyle::dashed: pen.dashes_px = {3.7 * unit, 1.6 * unit}; break;
    case LineStyle::dotted: pen.dashes_px = {1.0 * unit, 1.65 * unit}; break;
    case LineStyle::dash_dot: pen.dashes_px = {6.4 * unit, 1.6 * unit, 1.0 * unit, 1.6 * unit}; break;
  }
  return pen;
}

// The widest gap between neighbouring centres along either axis, pixels.
double largest_step(const std::vector<double>& cx, const std::vector<double>& cy) {
  double step = 0.0;
  for (const std::vector<double>* c : {&cx, &cy})
    for (std::size_t k = 1; k < c->size(); ++k) step = std::max(step, std::abs((*c)[k] - (*c)[k - 1]));
  return step;
}

// Points of a stroked line closer to the simplified line than this (device
// pixels) are left out: no rendering can show the difference, and a curve of
// a thousand points then strokes as a few dozen segments.
constexpr double simplify_tolerance_px = 0.02;

// A line's points as simplified runs, a non-finite point breaking it. A
// line in no order keeps nearly every point: the first run has room for all
// of them at once, so they are neither copied nor faulted in twice as the
// room doubles, and the runs go to the renderer as they are.
class LineRuns {
 public:
  explicit LineRuns(std::size_t points) { kept_.reserve(points); }
  void add(Point p) { simplifier_.add(p, kept_); }
  void end_run() {
    simplifier_.finish(kept_);
    if (kept_.empty()) return;
    runs.push_back(std::move(kept_));
    kept_ = {};
  }
  std::vector<std::vector<Point>> runs;

 private:
  std::vector<Point> kept_;
  PolylineSimplifier simplifier_{simplify_tolerance_px};
};

// Markers at device points. Neighbours on the same grid position draw the
// same circle: a dense curve hands the renderer one centre where it had dozens.
class MarkerCentres {
 public:
  explicit MarkerCentres(std::size_t points) { centres.reserve(points); }
  void add(Point c) {
    const double gx = marker_grid_steps(c.x), gy = marker_grid_steps(c.y);
    if (gx == last_x_ && gy == last_y_) return;
    last_x_ = gx;
    last_y_ = gy;
    centres.push_back(c);
  }
  std::vector<Point> centres;

 private:
  double last_x_ = NAN, last_y_ = NAN;
};

// A line's runs and marker centres in device pixels, from one pass over its
// points, reported to the drawing's progress as it goes.
LinePoints line_points(const Polyline& line, const DataTransform& transform, bool with_markers) {
  const std::size_t n = point_count(line);
  LineRuns line_runs(n);
  MarkerCentres markers(with_markers ? n : 0);
  constexpr std::size_t report_every = std::size_t{1} << 16;
  std::size_t k = 0;
  for_each_point(line, [&](double x, double y) {
    if (++k % report_every == 0) draw_work_done(report_every);
    if (!std::isfinite(x) || !std::isfinite(y)) {
      line_runs.end_run();  // a point that is not a number breaks the line
      return;
    }
    const Point p = transform.to_pixel({x, y});
    line_runs.add(p);
    if (with_markers) markers.add(p);
  });
  line_runs.end_run();
  draw_work_done(static_cast<std::int64_t>(n % report_every));
  return {std::move(line_runs.runs), std::move(markers.centres)};
}

// Lines from this many points on are kept with their device points: such a
// line is a data file's, which a press with other inputs draws again as it was.
constexpr std::size_t remembered_line_points = std::size_t{1} << 16;

// A line and the markers on its points.
void draw_line(Renderer& r, const Polyline& line, const Layout& L) {
  const double pt = L.px_per_pt;
  const std::size_t n = point_count(line);
  const bool with_markers = line.marker_size_pt.has_value();
  draw_work_ahead(static_cast<std::int64_t>(n));
  bool made = false;
  const auto make = [&] {
    made = true;
    return line_points(line, L.transform, with_markers);
  };
  static LinePointsMemo memo;
  const std::shared_ptr<const LinePoints> points = n >= remembered_line_points
                                                       ? memo.get(line, L.transform, with_markers, make)
                                                       : std::make_shared<const LinePoints>(make());
  if (!made) draw_work_done(static_cast<std::int64_t>(n));  // remembered: no pass to report
  if (!points->runs.empty()) r.polyline(points->runs, pen_for(line.stroke, pt));
  if (!points->centres.empty()) {
    r.markers({points->centres, line.marker_size_pt.value_or(0.0) * pt / 2, line.stroke.color, L.plot});
  }
}

void draw_markers(Renderer& r, const Markers& m, const Layout& L) {
  const std::size_t n = std::min(m.x.size(), m.y.size());
  MarkerCentres markers(n);
  for (std::size_t k = 0; k < n; ++k)
    if (std::isfinite(m.x[k]) && std::isfinite(m.y[k])) markers.add(L.transform.to_pixel({m.x[k], m.y[k]}));
  if (!markers.centres.empty()) r.markers({markers.centres, m.size_pt * L.px_per_pt / 2, m.color, L.plot});
}

void draw_grid(Renderer& r, const Layout& L, const Ticks& ticks, const std::vector<double>& at,
               bool vertical) {
  if (!ticks.grid || at.empty()) return;
  Path path;
  for (double v : at) {
    if (vertical) {
      const double x = L.transform.x_to_pixel(v);
      path.move_to({x, L.plot.y});
      path.line_to({x, L.plot.bottom()});
    } else {
      const double y = L.transform.y_to_pixel(v);
      path.move_to({L.plot.x, y});
      path.line_to({L.plot.right(), y});
    }
  }
  r.stroke(path, pen_for(ticks.grid_line, L.px_per_pt));
}

void draw_ticks(Renderer& r, const Layout& L, const PlotArea& pa, const Ticks& ticks,
                const std::vector<double>& at, bool x_axis) {
  if (at.empty() || ticks.length_pt <= 0.0) return;
  const double len = ticks.length_pt * L.px_per_pt;
  const double dir = pa.tick_direction == TickDirection::in ? -1.0 : 1.0;
  Path path;
  for (double v : at) {
    if (x_axis) {
      const double x = L.transform.x_to_pixel(v);
      path.move_to({x, L.plot.bottom()});
      path.line_to({x, L.plot.bottom() + dir * len});
    } else {
      const double y = L.transform.y_to_pixel(v);
      path.move_to({L.plot.x, y});
      path.line_to({L.plot.x - dir * len, y});
    }
  }
  r.stroke(path, Pen{pa.tick_color, ticks.width_pt * L.px_per_pt, {}});
}

void draw_spines(Renderer& r, const Layout& L, const Spines& s) {
  const Rect& p = L.plot;
  auto line = [&](double w, Point a, Point b) {
    if (w <= 0.0) return;
    Path path;
    path.move_to(a);
    path.line_to(b);
    r.stroke(path, Pen{s.color, w * L.px_per_pt, {}});
  };
  // Each spine runs past the corners by half the crossing spine's width so
  // that corners close.
  const double hl = s.left_pt * L.px_per_pt / 2, hr = s.right_pt * L.px_per_pt / 2;
  const double hb = s.bottom_pt * L.px_per_pt / 2, ht = s.top_pt * L.px_per_pt / 2;
  line(s.left_pt, {p.x, p.y - ht}, {p.x, p.bottom() + hb});
  line(s.right_pt, {p.right(), p.y - ht}, {p.right(), p.bottom() + hb});
  line(s.bottom_pt, {p.x - hl, p.bottom()}, {p.right() + hr, p.bottom()});
  line(s.top_pt, {p.x - hl, p.y}, {p.right() + hr, p.y});
}

void draw_legend(Renderer& r, const Layout& L, const PlotArea& pa) {
  if (!pa.legend || !L.legend_box) return;
  const Legend& lg = *pa.legend;
  const double pt = L.px_per_pt;
  if (lg.frame) {
    Path box;
    box.add_rect(*L.legend_box);
    r.fill(box, colors::white);
    r.stroke(box, Pen{colors::lightgrey, 0.8 * pt, {}});
  }
  for (const LegendRow& row : L.legend_rows) {
    const Artist& a = pa.artists[row.artist];
    const double ymid = row.sample.y + row.sample.h / 2;
    const Point centre{row.sample.x + row.sample.w / 2, ymid};
    if (const auto* line = std::get_if<Polyline>(&a)) {
      Stroke s = line->stroke;
      if (lg.sample_line_width_pt) s.width_pt = *lg.sample_line_width_pt;
      Path path;
      path.move_to({row.sample.x, ymid});
      path.line_to({row.sample.right(), ymid});
      r.stroke(path, pen_for(s, pt));
      if (line->marker_size_pt) {
        Path dot;
        dot.add_circle(centre, *line->marker_size_pt * lg.marker_scale * pt / 2);
        r.fill(dot, line->stroke.color);
      }
    } else if (const auto* m = std::get_if<Markers>(&a)) {
      Path dot;
      dot.add_circle(centre, m->size_pt * lg.marker_scale * pt / 2);
      r.fill(dot, m->color);
    }
  }
}

void draw_color_bar(Renderer& r, const Layout& L, const ColorBar& cb) {
  if (!L.color_bar) return;
  const Rect& bar = *L.color_bar;
  if (bar.w <= 0 || bar.h <= 0) return;
  // One image row per device pixel at least, so the gradient shows no bands.
  const int rows = std::max(256, static_cast<int>(std::ceil(bar.h)));
  Raster img{1, rows, std::vector<std::uint8_t>(static_cast<std::size_t>(rows) * 4)};
  for (int q = 0; q < rows; ++q) {
    const double v = cb.range.hi - (q + 0.5) / rows * cb.range.span();
    const Color c = cb.ramp.at(cb.reversed ? cb.range.hi - (v - cb.range.lo) : v);
    c.put_rgba(&img.rgba[static_cast<std::size_t>(q) * 4]);
  }
  r.image(img, bar, false);
  if (cb.outline_pt > 0) {
    Path outline;
    outline.add_rect(bar);
    r.stroke(outline, Pen{colors::black, cb.outline_pt * L.px_per_pt, {}});
  }
}

}  // namespace

void draw_figure(const Figure& figure, const Layout& L, Renderer& r) {
  const PlotArea& pa = figure.plot;
  const double pt = L.px_per_pt;
  const DataTransform& tf = L.transform;

  Path page;
  page.add_rect({0, 0, static_cast<double>(L.width_px), static_cast<double>(L.height_px)});
  if (figure.background.a > 0) r.fill(page, figure.background);
  Path plot;
  plot.add_rect(L.plot);
  if (pa.background.a > 0) r.fill(plot, pa.background);

  r.push_clip(plot);
  for (const Artist& a : pa.artists) {
    if (const auto* f = std::get_if<SquareField>(&a)) {
      FieldGeometry g;
      g.cx.reserve(f->x.size());
      g.cy.reserve(f->y.size());
      for (double x : f->x) g.cx.push_back(tf.x_to_pixel(x));
      for (double y : f->y) g.cy.push_back(tf.y_to_pixel(y));
      g.side = f->side_pt * pt;
      if (f->cover_steps) g.side = std::max(g.side, largest_step(g.cx, g.cy));
      g.values = f->values.get();
      g.ramp = &f->ramp;
      g.clip = L.plot;
      r.square_field(g);
    }
  }
  draw_grid(r, L, pa.x.minor, L.x_minor, true);
  draw_grid(r, L, pa.y.minor, L.y_minor, false);
  draw_grid(r, L, pa.x.major, L.x_major, true);
  draw_grid(r, L, pa.y.major, L.y_major, false);
  for (const Artist& a : pa.artists) {
    if (const auto* line = std::get_if<Polyline>(&a))
      draw_line(r, *line, L);
    else if (const auto* m = std::get_if<Markers>(&a))
      draw_markers(r, *m, L);
  }
  r.pop_clip();

  draw_ticks(r, L, pa, pa.x.minor, L.x_minor, true);
  draw_ticks(r, L, pa, pa.y.minor, L.y_minor, false);
  draw_ticks(r, L, pa, pa.x.major, L.x_major, true);
  draw_ticks(r, L, pa, pa.y.major, L.y_major, false);
  draw_spines(r, L, pa.spines);

  draw_legend(r, L, pa);
  if (figure.color_bar) draw_color_bar(r, L, *figure.color_bar);

  for (const PlacedText& t : L.texts)
    r.text(TextRun{t.text, figure.font_family, t.size_px, t.color, t.origin, t.angle_deg});
}

}  // namespace tarvek::figure
