// Sample figure: an ROC-like figure built from plain data, as the plots layer will build one.
// Used by the figure tests, the benchmarks and the figure_sample tool (docs/figure_sample.png).
// Guarantees: deterministic data; lattice of (n + 1) x (n + 1) squares and three 1001-point curves.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "figure/figure.h"

namespace tarvek::figure::sample {

// Builds, from fixed formulas and literals, a figure with a lattice of coloured squares, curves, a
// legend and a colour bar. roc_like sets size, axes and title, fills the lattice from fake_pvalue,
// adds the lines from curve, then the legend and the bar. Field and bar each call pvalue_ramp, so
// a value has the same colour in both. Calls share no state, so a test may alter the figure it
// gets.
inline ColorRamp pvalue_ramp() {
  return ColorRamp({{0.0, colors::white},
                    {0.25, Color::from_hex("#00CC00")},
                    {0.5, Color::from_hex("#0080FF")}});
}

// A smooth stand-in for a p-value field: 0.5 on and below the diagonal,
// falling towards 0 at the top-left corner.
inline double fake_pvalue(double x, double y) {
  // The factor 3 sets how fast the value falls: y - x = 0.25 gives 0.5 * erfc(0.75), about 0.14.
  return 0.5 * std::erfc(std::max(0.0, y - x) * 3.0);
}

// points must be at least 2, since points - 1 divides. A larger power bends the line nearer the
// top-left corner: x = 0.0625 with power 4 gives y = 0.5.
inline Polyline curve(double power, Color color, const std::string& label, int points = 1001) {
  Polyline line;
  for (int k = 0; k < points; ++k) {
    const double x = static_cast<double>(k) / (points - 1);
    line.x.push_back(x);
    line.y.push_back(std::pow(x, 1.0 / power));
  }
  line.stroke = {color, 0.7, LineStyle::solid};
  line.label = label;
  return line;
}

// n counts steps and must be at least 1, because it divides the positions and the side. For n = 20
// the field holds 21 x 21 = 441 values.
inline Figure roc_like(int n, bool with_data = false) {
  Figure f;
  f.width_in = 6.0;
  f.height_in = 6.0;
  f.dpi = 100.0;
  PlotArea& pa = f.plot;
  pa.x.limits = {0.0, 1.0};
  pa.y.limits = {0.0, 1.0};
  pa.y.major.positions = {0.0, 0.25, 0.5, 0.75, 1.0};
  pa.x.major.positions = {0.25, 0.5, 0.75, 1.0};
  for (int k = 0; k <= 8; ++k) {
    pa.x.minor.positions.push_back(k / 8.0);
    pa.y.minor.positions.push_back(k / 8.0);
  }
  for (Axis* a : {&pa.x, &pa.y}) {
    a->major.grid = true;
    a->major.grid_line = {colors::grey, 0.5, LineStyle::solid};
    a->minor.grid = true;
    a->minor.grid_line = {colors::lightgrey, 0.5, LineStyle::solid};
    a->label_size_pt = 12.0;
  }
  pa.tick_direction = TickDirection::in;
  pa.tick_color = colors::grey;
  pa.tick_label_color = colors::grey;
  pa.spines = {0.2, 0.4, 0.4, 0.2, colors::black};
  pa.title = {"ROC curve P = 15, Q = 35", 16.0, 15.0};
  pa.y.label = "Hit Rate";
  pa.y.label_pad_pt = 10.0;
  pa.x.label = "False Alarm Rate";
  pa.x.label_pad_pt = 15.0;

  SquareField field;
  for (int i = 0; i <= n; ++i) {
    field.x.push_back(static_cast<double>(i) / n);
    field.y.push_back(static_cast<double>(i) / n);
  }
  auto values = std::make_shared<std::vector<double>>();
  values->reserve(field.x.size() * field.y.size());
  // x is the outer loop, so the value of square (i, j) sits at i * (n + 1) + j.
  for (double x : field.x)
    for (double y : field.y) values->push_back(fake_pvalue(x, y));
  field.values = std::move(values);
  field.side_pt = 356.5 / n;
  field.ramp = pvalue_ramp();
  pa.artists.push_back(std::move(field));

  pa.artists.push_back(curve(4.0, colors::red, "1%"));
  pa.artists.push_back(curve(2.6, colors::green, "5%"));
  // The eight trailing spaces belong to the label: the PGF test in save_test.cpp looks for them.
  pa.artists.push_back(curve(1.8, colors::blue, "10%        "));
  if (with_data) {
    Polyline data;
    data.x = {0.0, 0.1, 0.25, 0.5, 0.8, 1.0};
    data.y = {0.0, 0.3, 0.55, 0.8, 0.92, 1.0};
    data.stroke = {colors::purple, 1.0, LineStyle::solid};
    data.marker_size_pt = 4.0;
    data.label = "Data";
    pa.artists.push_back(std::move(data));
  }

  Legend legend;
  legend.title = "k-ellipses";
  legend.title_size_pt = 12.0;
  legend.anchor = {1.02, 0.41};
  legend.border_axes_pad = 0.0;
  legend.frame = false;
  legend.entry_spacing = 1.0;
  legend.marker_scale = 1.5;
  legend.sample_line_width_pt = 2.0;
  legend.align = LegendAlign::left;
  pa.legend = legend;

  ColorBar bar;
  bar.area = {0.833, 0.465, 0.03, 0.3};
  bar.ramp = pvalue_ramp();
  bar.range = {0.0, 0.5};
  bar.reversed = true;
  bar.label = "p-value";
  bar.label_size_pt = 12.0;
  bar.label_pad_pt = 10.0;
  bar.label_y = 1.15;
  const char* texts[] = {"- 50%", "- 40%", "- 30%", "- 20%", "- 10%", "- 0%"};
  // The bound 5 matches the six texts; positions run from 0 to 5 / 10.55, about 0.474.
  for (int i = 0; i <= 5; ++i) bar.texts.push_back({i / 10.55, texts[i]});
  f.color_bar = bar;
  return f;
}

}  // namespace tarvek::figure::sample
