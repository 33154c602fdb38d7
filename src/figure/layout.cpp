#include "figure/layout.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <limits>
#include <stdexcept>

#include "figure/text_metrics.h"

namespace tarvek::figure {

namespace {

// One side of a box as a linear function of the two unknown plot edges (u, v):
// left/right edges for horizontal work, top/bottom for vertical.
struct Linear {
  double a = 0.0;
  double b = 0.0;
  double c = 0.0;
};

struct Constraint {  // a*u + b*v <= c
  double a, b, c;
};

struct Span {
  Linear lo, hi;
};

// Keeps `lo >= margin` and `hi <= extent - margin` for every span.
std::vector<Constraint> fit_constraints(const std::vector<Span>& spans, double extent,
                                        double margin) {
  std::vector<Constraint> out;
  for (const Span& s : spans) {
    out.push_back({-s.lo.a, -s.lo.b, s.lo.c - margin});
    out.push_back({s.hi.a, s.hi.b, extent - margin - s.hi.c});
  }
  return out;
}

// The widest plot extent v - u under the constraints: a two-variable linear
// programme, solved by visiting every vertex (there are a few dozen at most).
bool widest(const std::vector<Constraint>& cs, double& u, double& v) {
  double best = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < cs.size(); ++i) {
    for (std::size_t j = i + 1; j < cs.size(); ++j) {
      const double det = cs[i].a * cs[j].b - cs[j].a * cs[i].b;
      if (std::abs(det) < 1e-12) continue;
      const double cu = (cs[i].c * cs[j].b - cs[j].c * cs[i].b) / det;
      const double cv = (cs[i].a * cs[j].c - cs[j].a * cs[i].c) / det;
      bool ok = true;
      for (const Constraint& k : cs) {
        if (k.a * cu + k.b * cv > k.c + 1e-7) {
          ok = false;
          break;
        }
      }
      if (ok && cv - cu > best + 1e-9) {
        best = cv - cu;
        u = cu;
        v = cv;
      }
    }
  }
  return best > 0.0;
}

// The plot edges for the decorations in `spans`. When they cannot all fit,
// the edges they would get with the decorations shrunk just enough, so that
// a cramped figure still keeps the proportions of a roomy one.
bool fit(std::vector<Span> spans, double extent, double margin, double& u, double& v) {
  if (widest(fit_constraints(spans, extent, margin), u, v)) return true;
  auto scaled = [&](double s) {
    std::vector<Span> out = spans;
    for (std::size_t k = 1; k < out.size(); ++k) {  // spans[0] is the plot area itself
      out[k].lo.c *= s;
      out[k].hi.c *= s;
    }
    return out;
  };
  double lo = 0.0, hi = 1.0;
  if (!widest(fit_constraints(scaled(lo), extent, margin), u, v)) return false;
  for (int k = 0; k < 30; ++k) {
    const double mid = (lo + hi) / 2;
    double mu = 0, mv = 0;
    if (widest(fit_constraints(scaled(mid), extent, margin), mu, mv)) {
      lo = mid;
      u = mu;
      v = mv;
    } else {
      hi = mid;
    }
  }
  return true;
}

bool inside(const Range& r, double v) {
  const double lo = std::min(r.lo, r.hi), hi = std::max(r.lo, r.hi);
  const double tol = 1e-9 * std::abs(r.span());
  return v >= lo - tol && v <= hi + tol;
}

std::vector<double> visible(const std::vector<double>& ticks, const Range& r) {
  std::vector<double> out;
  for (double t : ticks)
    if (std::isfinite(t) && inside(r, t)) out.push_back(t);
  return out;
}

std::vector<double> without(const std::vector<double>& minor, const std::vector<double>& major,
                            const Range& r) {
  const double tol = 1e-10 * std::max(1.0, std::abs(r.span()));
  std::vector<double> out;
  for (double m : minor) {
    const bool on_major =
        std::any_of(major.begin(), major.end(), [&](double M) { return std::abs(M - m) <= tol; });
    if (!on_major) out.push_back(m);
  }
  return out;
}

double fraction(const Range& r, double v) { return (v - r.lo) / r.span(); }

struct Measured {
  std::string text;
  TextExtent e;
};

PlacedText horizontal(TextRole role, const Measured& m, double size_px, Color color, double left,
                      double top) {
  PlacedText t{role, m.text, size_px, color, {left, top + m.e.baseline}, 0.0,
               {left, top, m.e.width, m.e.height}};
  return t;
}

// Text reading upward: its logical box is `height` wide and `width` tall.
PlacedText upward(TextRole role, const Measured& m, double size_px, Color color, double box_left,
                  double box_bottom) {
  PlacedText t{role, m.text, size_px, color, {box_left + m.e.baseline, box_bottom}, 90.0,
               {box_left, box_bottom - m.e.width, m.e.height, m.e.width}};
  return t;
}

const std::string& label_of(const Artist& a) {
  return std::visit([](const auto& x) -> const std::string& {
    if constexpr (std::is_same_v<std::decay_t<decltype(x)>, SquareField>) {
      static const std::string none;
      return none;
    } else {
      return x.label;
    }
  }, a);
}

double marker_diameter_pt(const Artist& a) {
  if (const auto* p = std::get_if<Polyline>(&a)) return p->marker_size_pt.value_or(0.0);
  if (const auto* m = std::get_if<Markers>(&a)) return m->size_pt;
  return 0.0;
}

// Shrinks `size` by small steps until `fits` holds: measured extents grow in
// proportion to the size, up to the rounding of the measure.
template <class Fits>
double shrink_until(double size, const Fits& fits) {
  for (int k = 0; k < 20 && !fits(size); ++k) size *= 0.999;
  return size;
}

struct FittedTitle {
  Measured text;
  double size_px = 0.0;
};

// The title as drawn in `room_w` pixels of width and the line height `room_h`
// kept for it above the plot area: at its own size when it fits; else smaller,
// but for the width's sake no smaller than its minimum, at which it loses its
// end to "…". The plot area never gives way to a title. An empty text means
// that not even "…" fits.
FittedTitle fit_title(const Title& title, const std::string& family, double pt, double room_w,
                      double room_h) {
  if (!(room_w > 0.0 && room_h > 0.0)) return {};
  const double own = title.size_pt * pt;
  const double least = std::min(own, title.min_size_pt * pt);
  auto at = [&](double size) { return Measured{title.text, measure_text(family, size, title.text)}; };
  const Measured full = at(own);
  if (full.e.width <= room_w && full.e.height <= room_h) return {full, own};
  const double tallest = shrink_until(own * std::min(1.0, room_h / full.e.height),
                                      [&](double s) { return at(s).e.height <= room_h; });
  const double smallest = std::min(least, tallest);
  const double widest = full.e.width > 0.0 ? own * room_w / full.e.width : own;
  const double size = shrink_until(std::min(tallest, widest),
                                   [&](double s) { return at(s).e.width <= room_w; });
  if (size >= smallest) return {at(size), size};
  const std::string cut = elide_end(family, smallest, title.text, room_w);
  return {Measured{cut, measure_text(family, smallest, cut)}, smallest};
}

void check_limits(const Figure& figure, const ViewLimits& view) {
  for (const Range& r : {view.x, view.y}) {
    if (!std::isfinite(r.lo) || !std::isfinite(r.hi) || r.lo == r.hi)
      throw std::invalid_argument("plot limits must be finite and differ");
  }
  if (!(figure.dpi > 0.0)) throw std::invalid_argument("a figure needs a positive dpi");
}

// Texts measured in the figure's family at a size in points.
struct Measure {
  const std::string& family;
  double pt;  // pixels per point
  Measured operator()(const std::string& text, double size_pt) const {
    return Measured{text, measure_text(family, size_pt * pt, text)};
  }
};

// The texts around the plot area, measured once, with their offsets from its
// edges.
struct AxisTexts {
  std::vector<Measured> x_labels, y_labels;  // one per visible major tick
  double x_labels_h = 0.0, y_labels_w = 0.0;
  double x_off = 0.0, y_off = 0.0;  // tick labels from the plot edge
  bool has_title = false, has_xlabel = false, has_ylabel = false;
  Measured title_line, xlabel, ylabel;
  double title_pad = 0.0;
  double xlabel_top = 0.0;    // below the bottom edge
  double ylabel_right = 0.0;  // left of the left edge
};

AxisTexts measure_axis_texts(const PlotArea& pa, const Layout& L, const Measure& measure) {
  const double pt = measure.pt;
  AxisTexts a;
  const double tick_size = pa.tick_label_size_pt;
  const int x_dec = pa.x.decimals >= 0 ? pa.x.decimals : fewest_decimals(L.x_major);
  const int y_dec = pa.y.decimals >= 0 ? pa.y.decimals : fewest_decimals(L.y_major);
  for (double v : L.x_major) a.x_labels.push_back(measure(tick_text(v, x_dec), tick_size));
  for (double v : L.y_major) a.y_labels.push_back(measure(tick_text(v, y_dec), tick_size));
  for (const auto& m : a.x_labels) a.x_labels_h = std::max(a.x_labels_h, m.e.height);
  for (const auto& m : a.y_labels) a.y_labels_w = std::max(a.y_labels_w, m.e.width);

  const bool out = pa.tick_direction == TickDirection::out;
  a.x_off = (pa.tick_pad_pt + (out ? pa.x.major.length_pt : 0.0)) * pt;
  a.y_off = (pa.tick_pad_pt + (out ? pa.y.major.length_pt : 0.0)) * pt;

  a.has_title = !pa.title.text.empty();
  a.has_xlabel = !pa.x.label.empty();
  a.has_ylabel = !pa.y.label.empty();
  // The title's line is kept at its own size whatever its text, so that no
  // title moves the plot area.
  a.title_line = measure(" ", pa.title.size_pt);
  a.xlabel = measure(pa.x.label, pa.x.label_size_pt);
  a.ylabel = measure(pa.y.label, pa.y.label_size_pt);
  a.title_pad = pa.title.pad_pt * pt;
  a.xlabel_top = a.x_off + a.x_labels_h + pa.x.label_pad_pt * pt;
  a.ylabel_right = a.y_off + a.y_labels_w + pa.y.label_pad_pt * pt;
  return a;
}

// The legend's content, measured once; placed relative to its box's corner.
struct LegendContent {
  struct Row {
    std::size_t artist;
    Measured text;
    double h;
  };
  std::vector<Row> rows;
  std::optional<Measured> title;
  double w = 0.0, h = 0.0;  // the box
  double fs = 0.0, bp = 0.0, bap = 0.0, gap = 0.0;  // font size and pads in pixels

  bool shown() const { return w > 0.0; }
};

LegendContent measure_legend(const PlotArea& pa, const Measure& measure) {
  LegendContent c;
  if (!pa.legend) return c;
  const double pt = measure.pt;
  const Legend& lg = *pa.legend;
  c.fs = lg.font_size_pt * pt;
  c.bp = lg.border_pad * c.fs;
  c.bap = lg.border_axes_pad * c.fs;
  c.gap = lg.entry_spacing * c.fs;
  for (std::size_t k = 0; k < pa.artists.size(); ++k) {
    const std::string& label = label_of(pa.artists[k]);
    if (label.empty()) continue;
    Measured m = measure(label, lg.font_size_pt);
    const double marker = marker_diameter_pt(pa.artists[k]) * lg.marker_scale * pt;
    c.rows.push_back({k, m, std::max(m.e.height, marker)});
  }
  if (!lg.title.empty()) c.title = measure(lg.title, lg.title_size_pt);
  double entries_w = 0.0, content_h = 0.0;
  for (const LegendContent::Row& r : c.rows) {
    entries_w = std::max(entries_w, (lg.sample_length + lg.sample_text_pad) * c.fs + r.text.e.width);
    content_h += r.h;
  }
  if (!c.rows.empty()) content_h += c.gap * static_cast<double>(c.rows.size() - 1);
  if (c.title) {
    entries_w = std::max(entries_w, c.title->e.width);
    content_h += c.title->e.height + (c.rows.empty() ? 0.0 : c.gap);
  }
  if (!c.rows.empty() || c.title) {
    c.w = entries_w + 2 * c.bp;
    c.h = content_h + 2 * c.bp;
  }
  return c;
}

// The plot area: the widest one around which every text and the legend fit
// inside the figure, on whole pixels.
Rect place_plot_area(const PlotArea& pa, const ViewLimits& view, const Layout& L, const AxisTexts& a,
                     const LegendContent& legend, double margin) {
  const double W = L.width_px, H = L.height_px;
  // Horizontal: u = left edge l, v = right edge r.
  std::vector<Span> hs;
  hs.push_back({{1, 0, 0}, {0, 1, 0}});
  for (std::size_t k = 0; k < a.x_labels.size(); ++k) {
    const double f = fraction(view.x, L.x_major[k]);
    const double w = a.x_labels[k].e.width;
    hs.push_back({{1 - f, f, -w / 2}, {1 - f, f, w / 2}});
  }
  if (!a.y_labels.empty()) hs.push_back({{1, 0, -a.y_off - a.y_labels_w}, {1, 0, -a.y_off}});
  if (a.has_ylabel) hs.push_back({{1, 0, -a.ylabel_right - a.ylabel.e.height}, {1, 0, -a.ylabel_right}});
  if (a.has_xlabel) hs.push_back({{0.5, 0.5, -a.xlabel.e.width / 2}, {0.5, 0.5, a.xlabel.e.width / 2}});
  if (pa.right_max) hs.push_back({{0, 1, 0}, {0, 1, (1 - *pa.right_max) * W}});
  if (legend.shown()) {
    const double f = pa.legend->anchor.x;
    hs.push_back({{1 - f, f, legend.bap}, {1 - f, f, legend.bap + legend.w}});
  }

  // Vertical: u = top edge t, v = bottom edge b; data fractions count from b.
  std::vector<Span> vs;
  vs.push_back({{1, 0, 0}, {0, 1, 0}});
  if (a.has_title) vs.push_back({{1, 0, -a.title_pad - a.title_line.e.height}, {1, 0, -a.title_pad}});
  if (!a.x_labels.empty()) vs.push_back({{0, 1, a.x_off}, {0, 1, a.x_off + a.x_labels_h}});
  if (a.has_xlabel) vs.push_back({{0, 1, a.xlabel_top}, {0, 1, a.xlabel_top + a.xlabel.e.height}});
  for (std::size_t k = 0; k < a.y_labels.size(); ++k) {
    const double f = fraction(view.y, L.y_major[k]);
    const double h = a.y_labels[k].e.height;
    vs.push_back({{f, 1 - f, -h / 2}, {f, 1 - f, h / 2}});
  }
  if (a.has_ylabel) vs.push_back({{0.5, 0.5, -a.ylabel.e.width / 2}, {0.5, 0.5, a.ylabel.e.width / 2}});
  if (legend.shown()) {
    const double f = pa.legend->anchor.y;
    vs.push_back({{f, 1 - f, legend.bap}, {f, 1 - f, legend.bap + legend.h}});
  }

  double l = 0, r = 0, t = 0, b = 0;
  if (!fit(hs, W, margin, l, r)) {
    l = 0.1 * W;
    r = 0.9 * W;
  }
  if (!fit(vs, H, margin, t, b)) {
    t = 0.1 * H;
    b = 0.9 * H;
  }
  l = std::ceil(l - 1e-6);
  r = std::max(l + 1.0, std::floor(r + 1e-6));
  t = std::ceil(t - 1e-6);
  b = std::max(t + 1.0, std::floor(b + 1e-6));
  return {l, t, r - l, b - t};
}

// The tick labels, the axis labels and the title around the placed plot area.
void place_axis_texts(const PlotArea& pa, const AxisTexts& a, const Measure& measure, double margin,
                      Layout& L) {
  const double pt = measure.pt;
  const double W = L.width_px;
  const double l = L.plot.x, r = L.plot.right(), t = L.plot.y, b = L.plot.bottom();
  const double tick_px = pa.tick_label_size_pt * pt;
  for (std::size_t k = 0; k < a.x_labels.size(); ++k) {
    const double cx = L.transform.x_to_pixel(L.x_major[k]);
    const Measured& m = a.x_labels[k];
    L.texts.push_back(horizontal(TextRole::x_tick_label, m, tick_px, pa.tick_label_color,
                                 cx - m.e.width / 2, b + a.x_off));
  }
  for (std::size_t k = 0; k < a.y_labels.size(); ++k) {
    const double cy = L.transform.y_to_pixel(L.y_major[k]);
    const Measured& m = a.y_labels[k];
    L.texts.push_back(horizontal(TextRole::y_tick_label, m, tick_px, pa.tick_label_color,
                                 l - a.y_off - m.e.width, cy - m.e.height / 2));
  }
  if (a.has_xlabel)
    L.texts.push_back(horizontal(TextRole::x_label, a.xlabel, pa.x.label_size_pt * pt, pa.label_color,
                                 (l + r) / 2 - a.xlabel.e.width / 2, b + a.xlabel_top));
  if (a.has_ylabel)
    L.texts.push_back(upward(TextRole::y_label, a.ylabel, pa.y.label_size_pt * pt, pa.label_color,
                             l - a.ylabel_right - a.ylabel.e.height, (t + b) / 2 + a.ylabel.e.width / 2));
  if (a.has_title) {
    // Centred over the plot area, within the figure on both sides.
    const double centre = (l + r) / 2;
    const double room = 2 * std::min(centre - margin, W - margin - centre);
    const FittedTitle title = fit_title(pa.title, measure.family, pt, room, a.title_line.e.height);
    if (!title.text.text.empty())
      L.texts.push_back(horizontal(TextRole::title, title.text, title.size_px, pa.label_color,
                                   centre - title.text.e.width / 2, t - a.title_pad - title.text.e.height));
  }
}

// The legend's box at its anchor in the plot area, its title and its rows.
void place_legend(const PlotArea& pa, const LegendContent& c, Layout& L) {
  const Legend& lg = *pa.legend;
  const double pt = L.px_per_pt;
  const double l = L.plot.x, r = L.plot.right(), t = L.plot.y, b = L.plot.bottom();
  const double ax = l + lg.anchor.x * (r - l);
  const double ay = b - lg.anchor.y * (b - t);
  const Rect box{ax + c.bap, ay + c.bap, c.w, c.h};
  L.legend_box = box;
  double y = box.y + c.bp;
  if (c.title) {
    const double x = lg.align == LegendAlign::left ? box.x + c.bp : box.x + (box.w - c.title->e.width) / 2;
    L.texts.push_back(horizontal(TextRole::legend_title, *c.title, lg.title_size_pt * pt, pa.label_color, x, y));
    y += c.title->e.height + c.gap;
  }
  for (const LegendContent::Row& row : c.rows) {
    const Rect sample{box.x + c.bp, y, lg.sample_length * c.fs, row.h};
    L.legend_rows.push_back({row.artist, sample});
    L.texts.push_back(horizontal(TextRole::legend_entry, row.text, c.fs, pa.label_color,
                                 sample.right() + lg.sample_text_pad * c.fs, y + (row.h - row.text.e.height) / 2));
    y += row.h + c.gap;
  }
}

// The colour bar at its fixed figure fractions, with its label and texts.
void place_color_bar(const ColorBar& cb, const Measure& measure, Layout& L) {
  const double pt = measure.pt;
  const double W = L.width_px, H = L.height_px;
  const Rect bar{cb.area.x * W, H - (cb.area.y + cb.area.h) * H, cb.area.w * W, cb.area.h * H};
  L.color_bar = bar;
  if (!cb.label.empty()) {
    const Measured m = measure(cb.label, cb.label_size_pt);
    const double cy = bar.bottom() - cb.label_y * bar.h;
    L.texts.push_back(horizontal(TextRole::bar_label, m, cb.label_size_pt * pt, cb.text_color,
                                 bar.right() + cb.label_pad_pt * pt, cy - m.e.height / 2));
  }
  for (const BarText& bt : cb.texts) {
    const Measured m = measure(bt.text, cb.text_size_pt);
    const double base = bar.bottom() - fraction(cb.range, bt.value) * bar.h;
    L.texts.push_back(horizontal(TextRole::bar_text, m, cb.text_size_pt * pt, cb.text_color, bar.right(),
                                 base - m.e.baseline));
  }
}

}  // namespace

std::string tick_text(double value, int decimals) {
  // to_chars writes a decimal point whatever LC_NUMERIC says.
  char buf[400];  // fixed notation of the largest double with 20 decimals fits
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                                 std::clamp(decimals, 0, 20));
  std::string s(buf, res.ptr);
  // "-0.00" reads as a fault on an axis; show it as zero.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

int fewest_decimals(const std::vector<double>& values) {
  double scale = 0.0;
  for (double v : values)
    if (std::isfinite(v)) scale = std::max(scale, std::abs(v));
  if (scale == 0.0) return 0;
  const double tol = 1e-9 * scale;
  for (int d = 0; d < 10; ++d) {
    const double p = std::pow(10.0, d);
    const bool exact = std::all_of(values.begin(), values.end(), [&](double v) {
      return !std::isfinite(v) || std::abs(std::round(v * p) / p - v) <= tol;
    });
    if (exact) return d;
  }
  return 10;
}

Layout compute_layout(const Figure& figure, int width_px, int height_px) {
  return compute_layout(figure, width_px, height_px, {figure.plot.x.limits, figure.plot.y.limits});
}

Layout compute_layout(const Figure& figure, int width_px, int height_px, const ViewLimits& view) {
  check_limits(figure, view);
  const PlotArea& pa = figure.plot;
  Layout L;
  L.width_px = width_px;
  L.height_px = height_px;
  L.px_per_pt = figure.dpi / 72.0;
  L.x_major = visible(pa.x.major.positions, view.x);
  L.y_major = visible(pa.y.major.positions, view.y);
  L.x_minor = without(visible(pa.x.minor.positions, view.x), L.x_major, view.x);
  L.y_minor = without(visible(pa.y.minor.positions, view.y), L.y_major, view.y);

  const Measure measure{figure.font_family, L.px_per_pt};
  const AxisTexts axes = measure_axis_texts(pa, L, measure);
  const LegendContent legend = measure_legend(pa, measure);
  // One pixel of slack absorbs the rounding of the edges to whole pixels.
  const double margin = figure.layout_pad_pt * L.px_per_pt + 1.0;
  L.plot = place_plot_area(pa, view, L, axes, legend, margin);
  L.transform = DataTransform(view.x, view.y, L.plot);

  place_axis_texts(pa, axes, measure, margin, L);
  if (legend.shown()) place_legend(pa, legend, L);
  if (figure.color_bar) place_color_bar(*figure.color_bar, measure, L);
  return L;
}

int width_px(const Figure& f) { return std::max(1, static_cast<int>(std::lround(f.width_in * f.dpi))); }
int height_px(const Figure& f) { return std::max(1, static_cast<int>(std::lround(f.height_in * f.dpi))); }

}  // namespace tarvek::figure
