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
  for (const Range& r : {view.x, view.y}) {
    if (!std::isfinite(r.lo) || !std::isfinite(r.hi) || r.lo == r.hi)
      throw std::invalid_argument("plot limits must be finite and differ");
  }
  if (!(figure.dpi > 0.0)) throw std::invalid_argument("a figure needs a positive dpi");
  const PlotArea& pa = figure.plot;
  const std::string& family = figure.font_family;
  Layout L;
  L.width_px = width_px;
  L.height_px = height_px;
  L.px_per_pt = figure.dpi / 72.0;
  const double pt = L.px_per_pt;
  const double W = width_px, H = height_px;

  L.x_major = visible(pa.x.major.positions, view.x);
  L.y_major = visible(pa.y.major.positions, view.y);
  L.x_minor = without(visible(pa.x.minor.positions, view.x), L.x_major, view.x);
  L.y_minor = without(visible(pa.y.minor.positions, view.y), L.y_major, view.y);

  auto measure = [&](const std::string& text, double size_pt) {
    return Measured{text, measure_text(family, size_pt * pt, text)};
  };

  // Tick labels.
  const double tick_size = pa.tick_label_size_pt;
  const int x_dec = pa.x.decimals >= 0 ? pa.x.decimals : fewest_decimals(L.x_major);
  const int y_dec = pa.y.decimals >= 0 ? pa.y.decimals : fewest_decimals(L.y_major);
  std::vector<Measured> x_labels, y_labels;
  for (double v : L.x_major) x_labels.push_back(measure(tick_text(v, x_dec), tick_size));
  for (double v : L.y_major) y_labels.push_back(measure(tick_text(v, y_dec), tick_size));
  double x_labels_h = 0.0, y_labels_w = 0.0;
  for (const auto& m : x_labels) x_labels_h = std::max(x_labels_h, m.e.height);
  for (const auto& m : y_labels) y_labels_w = std::max(y_labels_w, m.e.width);

  const bool out = pa.tick_direction == TickDirection::out;
  const double x_off = (pa.tick_pad_pt + (out ? pa.x.major.length_pt : 0.0)) * pt;
  const double y_off = (pa.tick_pad_pt + (out ? pa.y.major.length_pt : 0.0)) * pt;

  const bool has_title = !pa.title.text.empty();
  const bool has_xlabel = !pa.x.label.empty();
  const bool has_ylabel = !pa.y.label.empty();
  // The title's line is kept at its own size whatever its text, so that no
  // title moves the plot area.
  const Measured title_line = measure(" ", pa.title.size_pt);
  const Measured xlabel = measure(pa.x.label, pa.x.label_size_pt);
  const Measured ylabel = measure(pa.y.label, pa.y.label_size_pt);
  const double title_pad = pa.title.pad_pt * pt;
  const double xlabel_top = x_off + x_labels_h + pa.x.label_pad_pt * pt;  // below b
  const double ylabel_right = y_off + y_labels_w + pa.y.label_pad_pt * pt;  // left of l

  // Legend content, measured once; placed relative to its box's corner.
  struct Row {
    std::size_t artist;
    Measured text;
    double h;
  };
  std::vector<Row> rows;
  std::optional<Measured> legend_title;
  double legend_w = 0.0, legend_h = 0.0, fs = 0.0, bp = 0.0, bap = 0.0, gap = 0.0;
  if (pa.legend) {
    const Legend& lg = *pa.legend;
    fs = lg.font_size_pt * pt;
    bp = lg.border_pad * fs;
    bap = lg.border_axes_pad * fs;
    gap = lg.entry_spacing * fs;
    for (std::size_t k = 0; k < pa.artists.size(); ++k) {
      const std::string& label = label_of(pa.artists[k]);
      if (label.empty()) continue;
      Measured m = measure(label, lg.font_size_pt);
      const double marker = marker_diameter_pt(pa.artists[k]) * lg.marker_scale * pt;
      rows.push_back({k, m, std::max(m.e.height, marker)});
    }
    if (!lg.title.empty()) legend_title = measure(lg.title, lg.title_size_pt);
    double entries_w = 0.0, content_h = 0.0;
    for (const Row& r : rows) {
      entries_w = std::max(entries_w, (lg.sample_length + lg.sample_text_pad) * fs + r.text.e.width);
      content_h += r.h;
    }
    if (!rows.empty()) content_h += gap * static_cast<double>(rows.size() - 1);
    if (legend_title) {
      entries_w = std::max(entries_w, legend_title->e.width);
      content_h += legend_title->e.height + (rows.empty() ? 0.0 : gap);
    }
    if (!rows.empty() || legend_title) {
      legend_w = entries_w + 2 * bp;
      legend_h = content_h + 2 * bp;
    }
  }
  const bool has_legend = legend_w > 0.0;

  // Horizontal: u = left edge l, v = right edge r.
  std::vector<Span> hs;
  hs.push_back({{1, 0, 0}, {0, 1, 0}});
  for (std::size_t k = 0; k < x_labels.size(); ++k) {
    const double f = fraction(view.x, L.x_major[k]);
    const double w = x_labels[k].e.width;
    hs.push_back({{1 - f, f, -w / 2}, {1 - f, f, w / 2}});
  }
  if (!y_labels.empty()) hs.push_back({{1, 0, -y_off - y_labels_w}, {1, 0, -y_off}});
  if (has_ylabel) hs.push_back({{1, 0, -ylabel_right - ylabel.e.height}, {1, 0, -ylabel_right}});
  if (has_xlabel) hs.push_back({{0.5, 0.5, -xlabel.e.width / 2}, {0.5, 0.5, xlabel.e.width / 2}});
  if (has_legend) {
    const double f = pa.legend->anchor.x;
    hs.push_back({{1 - f, f, bap}, {1 - f, f, bap + legend_w}});
  }

  // Vertical: u = top edge t, v = bottom edge b; data fractions count from b.
  std::vector<Span> vs;
  vs.push_back({{1, 0, 0}, {0, 1, 0}});
  if (has_title) vs.push_back({{1, 0, -title_pad - title_line.e.height}, {1, 0, -title_pad}});
  if (!x_labels.empty()) vs.push_back({{0, 1, x_off}, {0, 1, x_off + x_labels_h}});
  if (has_xlabel) vs.push_back({{0, 1, xlabel_top}, {0, 1, xlabel_top + xlabel.e.height}});
  for (std::size_t k = 0; k < y_labels.size(); ++k) {
    const double f = fraction(view.y, L.y_major[k]);
    const double h = y_labels[k].e.height;
    vs.push_back({{f, 1 - f, -h / 2}, {f, 1 - f, h / 2}});
  }
  if (has_ylabel) vs.push_back({{0.5, 0.5, -ylabel.e.width / 2}, {0.5, 0.5, ylabel.e.width / 2}});
  if (has_legend) {
    const double f = pa.legend->anchor.y;
    vs.push_back({{f, 1 - f, bap}, {f, 1 - f, bap + legend_h}});
  }

  // One pixel of slack absorbs the rounding of the edges to whole pixels.
  const double margin = figure.layout_pad_pt * pt + 1.0;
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
  L.plot = {l, t, r - l, b - t};
  L.transform = DataTransform(view.x, view.y, L.plot);

  // Place the texts.
  const double tick_px = tick_size * pt;
  for (std::size_t k = 0; k < x_labels.size(); ++k) {
    const double cx = L.transform.x_to_pixel(L.x_major[k]);
    const Measured& m = x_labels[k];
    L.texts.push_back(horizontal(TextRole::x_tick_label, m, tick_px, pa.tick_label_color,
                                 cx - m.e.width / 2, b + x_off));
  }
  for (std::size_t k = 0; k < y_labels.size(); ++k) {
    const double cy = L.transform.y_to_pixel(L.y_major[k]);
    const Measured& m = y_labels[k];
    L.texts.push_back(horizontal(TextRole::y_tick_label, m, tick_px, pa.tick_label_color,
                                 l - y_off - m.e.width, cy - m.e.height / 2));
  }
  if (has_xlabel)
    L.texts.push_back(horizontal(TextRole::x_label, xlabel, pa.x.label_size_pt * pt, pa.label_color,
                                 (l + r) / 2 - xlabel.e.width / 2, b + xlabel_top));
  if (has_ylabel)
    L.texts.push_back(upward(TextRole::y_label, ylabel, pa.y.label_size_pt * pt, pa.label_color,
                             l - ylabel_right - ylabel.e.height, (t + b) / 2 + ylabel.e.width / 2));
  if (has_title) {
    // Centred over the plot area, within the figure on both sides.
    const double centre = (l + r) / 2;
    const double room = 2 * std::min(centre - margin, W - margin - centre);
    const FittedTitle title = fit_title(pa.title, family, pt, room, title_line.e.height);
    if (!title.text.text.empty())
      L.texts.push_back(horizontal(TextRole::title, title.text, title.size_px, pa.label_color,
                                   centre - title.text.e.width / 2, t - title_pad - title.text.e.height));
  }

  if (has_legend) {
    const Legend& lg = *pa.legend;
    const double ax = l + lg.anchor.x * (r - l);
    const double ay = b - lg.anchor.y * (b - t);
    const Rect box{ax + bap, ay + bap, legend_w, legend_h};
    L.legend_box = box;
    double y = box.y + bp;
    if (legend_title) {
      const double x = lg.align == LegendAlign::left
                           ? box.x + bp
                           : box.x + (box.w - legend_title->e.width) / 2;
      L.texts.push_back(horizontal(TextRole::legend_title, *legend_title,
                                   lg.title_size_pt * pt, pa.label_color, x, y));
      y += legend_title->e.height + gap;
    }
    for (const Row& row : rows) {
      const Rect sample{box.x + bp, y, lg.sample_length * fs, row.h};
      L.legend_rows.push_back({row.artist, sample});
      L.texts.push_back(horizontal(TextRole::legend_entry, row.text, fs, pa.label_color,
                                   sample.right() + lg.sample_text_pad * fs,
                                   y + (row.h - row.text.e.height) / 2));
      y += row.h + gap;
    }
  }

  if (figure.color_bar) {
    const ColorBar& cb = *figure.color_bar;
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
      L.texts.push_back(horizontal(TextRole::bar_text, m, cb.text_size_pt * pt, cb.text_color,
                                   bar.right(), base - m.e.baseline));
    }
  }
  return L;
}

int width_px(const Figure& f) { return std::max(1, static_cast<int>(std::lround(f.width_in * f.dpi))); }
int height_px(const Figure& f) { return std::max(1, static_cast<int>(std::lround(f.height_in * f.dpi))); }

}  // namespace tarvek::figure
