// Figure: the plain-data description of one figure with one plot area.
// Used by callers that build figures (the ROC plots) and by layout, drawing and saving.
// Guarantees: nothing here measures or draws; every size is in points (1/72 inch) or fractions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "figure/color.h"
#include "figure/color_ramp.h"
#include "figure/geometry.h"

namespace tarvek::figure {

// Dotted and dash-dot tell several curves of one colour family apart.
enum class LineStyle { solid, dashed, dotted, dash_dot };

struct Stroke {
  Color color = colors::black;
  double width_pt = 1.0;
  LineStyle style = LineStyle::solid;
};

// Ticks of one kind (major or minor) on one axis, with their grid lines.
struct Ticks {
  std::vector<double> positions;  // data values; those outside the limits are not drawn
  double length_pt = 3.5;
  double width_pt = 0.8;
  bool grid = false;
  Stroke grid_line{colors::grey, 0.5, LineStyle::solid};
};

struct Axis {
  Range limits;
  Ticks major;
  Ticks minor{{}, 2.0, 0.6, false, {colors::lightgrey, 0.5, LineStyle::solid}};
  // Decimals of every tick label on this axis; -1 picks the fewest that show
  // each visible major position exactly (at most 10).
  int decimals = -1;
  std::string label;
  double label_size_pt = 10.0;
  double label_pad_pt = 4.0;  // between the tick labels and the axis label
};

enum class TickDirection { in, out };

struct Spines {
  double left_pt = 0.8;
  double right_pt = 0.8;
  double bottom_pt = 0.8;
  double top_pt = 0.8;
  Color color = colors::black;
};

struct Title {
  std::string text;
  double size_pt = 12.0;
  double pad_pt = 6.0;  // from the plot area's top to the title's lower edge
  // A title too wide for the figure is drawn smaller, down to this size (or
  // its own, when smaller), and then loses its end to "…".
  double min_size_pt = 10.0;
};

// Points held elsewhere, shared and never changed: a data file's million
// points go into every figure drawn from them without a copy.
struct SharedPoints {
  std::shared_ptr<const void> owner;  // keeps x and y alive
  std::span<const double> x;
  std::span<const double> y;
};

// A line through points in order; non-finite points break it. With
// marker_size_pt set, a filled circle of that diameter sits on every point.
struct Polyline {
  std::vector<double> x;
  std::vector<double> y;
  // More points, after the first `shared_after` of x and y, before the rest.
  std::optional<SharedPoints> shared;
  std::size_t shared_after = 0;
  Stroke stroke;
  std::optional<double> marker_size_pt;
  std::string label;  // legend entry; empty for none
};

// The line's points in order, its own and the shared ones: f(x, y) for each.
template <typename F>
void for_each_point(const Polyline& line, F&& f) {
  const std::size_t own = std::min(line.x.size(), line.y.size());
  const std::size_t cut = line.shared ? std::min(line.shared_after, own) : own;
  for (std::size_t k = 0; k < cut; ++k) f(line.x[k], line.y[k]);
  if (line.shared) {
    const std::size_t n = std::min(line.shared->x.size(), line.shared->y.size());
    for (std::size_t k = 0; k < n; ++k) f(line.shared->x[k], line.shared->y[k]);
  }
  for (std::size_t k = cut; k < own; ++k) f(line.x[k], line.y[k]);
}

inline std::size_t point_count(const Polyline& line) {
  const std::size_t own = std::min(line.x.size(), line.y.size());
  return own + (line.shared ? std::min(line.shared->x.size(), line.shared->y.size()) : 0);
}

// Filled circles without a line.
struct Markers {
  std::vector<double> x;
  std::vector<double> y;
  Color color = colors::black;
  double size_pt = 6.0;  // diameter
  std::string label;
};

// Axis-aligned squares of one side centred on a lattice, drawn in x-major
// order: square (i, j) sits at (x[i], y[j]) with colour ramp((*values)[i * y.size() + j]).
// Where squares overlap the one drawn last shows; they never carry a legend entry.
struct SquareField {
  std::vector<double> x;
  std::vector<double> y;
  // Shared rather than owned: a 1001 x 1001 lattice is 8 MB that its producer
  // keeps anyway, and copying a figure then costs nothing. Null draws nothing.
  std::shared_ptr<const std::vector<double>> values;
  double side_pt = 1.0;
  // When set, a square is never narrower than the largest step between
  // neighbouring centres in device pixels, so that an even lattice leaves no
  // gap between its squares at any size or zoom.
  bool cover_steps = false;
  ColorRamp ramp;
};

using Artist = std::variant<Polyline, Markers, SquareField>;

enum class LegendAlign { left, center };

// Entries come from the labelled artists, in drawing order.
struct Legend {
  std::string title;
  double title_size_pt = 10.0;
  double font_size_pt = 10.0;
  // The legend box's upper-left corner, in fractions of the plot area measured
  // from its lower-left corner.
  Point anchor{1.02, 1.0};
  double border_axes_pad = 0.0;  // font-size units, from the anchor into the box
  double border_pad = 0.4;       // font-size units, inside the box
  bool frame = false;
  double entry_spacing = 0.5;    // font-size units between entries (and below the title)
  double marker_scale = 1.0;
  std::optional<double> sample_line_width_pt;  // every line sample this wide when set
  double sample_length = 2.0;    // font-size units
  double sample_text_pad = 0.8;  // font-size units
  LegendAlign align = LegendAlign::left;
};

struct BarText {
  double value;  // the text's baseline sits at this bar value
  std::string text;
};

// A colour bar at a fixed place, outside the automatic layout.
struct ColorBar {
  Rect area{0.85, 0.1, 0.03, 0.8};  // figure fractions: left, bottom, width, height
  ColorRamp ramp;
  Range range{0.0, 1.0};  // bar values at its bottom and top
  bool reversed = false;  // when set, value v shows ramp(range.hi - (v - range.lo))
  double outline_pt = 0.8;
  std::string label;
  double label_size_pt = 10.0;
  double label_pad_pt = 4.0;  // from the bar's right edge to the label's left end
  double label_y = 0.5;       // label centre, in fractions of the bar's height
  std::vector<BarText> texts; // left ends at the bar's right edge
  double text_size_pt = 10.0;
  Color text_color = colors::black;
};

struct PlotArea {
  Axis x;
  Axis y;
  TickDirection tick_direction = TickDirection::out;
  Color tick_color = colors::black;
  Color tick_label_color = colors::black;
  double tick_label_size_pt = 10.0;
  double tick_pad_pt = 3.5;  // from the tick mark (or the spine, inward ticks) to the label
  Spines spines;
  Title title;
  Color label_color = colors::black;
  Color background = colors::white;
  std::vector<Artist> artists;
  std::optional<Legend> legend;
  // When set, the plot area's right edge stays left of this fraction of the
  // figure's width: room for a colour bar that no legend beside it keeps free.
  std::optional<double> right_max;
};

struct Figure {
  double width_in = 6.0;
  double height_in = 6.0;
  double dpi = 100.0;  // 1 point = dpi / 72 pixels
  Color background = colors::white;
  std::string font_family = "DejaVu Sans";
  double layout_pad_pt = 4.0;  // free border the automatic layout keeps round the figure
  PlotArea plot;
  std::optional<ColorBar> color_bar;
};

// The figure's own size in whole pixels (its inches at its dpi).
int width_px(const Figure& f);
int height_px(const Figure& f);

}  // namespace tarvek::figure
