// Layout: where everything of a figure goes at one pixel size, and the plot area's transform.
// Used by drawing (which never measures text again), the screen's pointer readout and zoom.
// Guarantees: every text of the plot area and the legend fits inside the figure when the figure has
// room; the legend's upper-left corner sits at its anchor; the colour bar and its texts stay at their
// fixed figure fractions, whatever the room.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "figure/figure.h"
#include "figure/geometry.h"

namespace tarvek::figure {

// Data <-> device pixels for one plot area.
class DataTransform {
 public:
  DataTransform() = default;
  DataTransform(Range x, Range y, Rect plot) : x_(x), y_(y), plot_(plot) {}

  double x_to_pixel(double x) const { return plot_.x + (x - x_.lo) / x_.span() * plot_.w; }
  double y_to_pixel(double y) const { return plot_.bottom() - (y - y_.lo) / y_.span() * plot_.h; }
  Point to_pixel(Point data) const { return {x_to_pixel(data.x), y_to_pixel(data.y)}; }
  Point to_data(Point pixel) const {
    return {x_.lo + (pixel.x - plot_.x) / plot_.w * x_.span(),
            y_.lo + (plot_.bottom() - pixel.y) / plot_.h * y_.span()};
  }
  bool contains_pixel(Point p) const {
    return p.x >= plot_.x && p.x <= plot_.right() && p.y >= plot_.y && p.y <= plot_.bottom();
  }
  const Range& x_limits() const { return x_; }
  const Range& y_limits() const { return y_; }
  const Rect& plot() const { return plot_; }

 private:
  Range x_;
  Range y_;
  Rect plot_;
};

enum class TextRole {
  x_tick_label,
  y_tick_label,
  x_label,
  y_label,
  title,
  legend_title,
  legend_entry,
  bar_label,
  bar_text,
};

struct PlacedText {
  TextRole role;
  std::string text;
  double size_px = 0.0;
  Color color;
  Point origin;            // left end of the baseline
  double angle_deg = 0.0;  // 0, or 90 for text that reads upward
  Rect box;                // logical extent in device pixels
};

struct LegendRow {
  std::size_t artist = 0;  // index into the plot area's artists
  Rect sample;             // the line sample runs across its vertical middle
};

struct Layout {
  int width_px = 0;
  int height_px = 0;
  double px_per_pt = 1.0;
  Rect plot;
  DataTransform transform;
  // Visible tick positions in data values; minor ticks on a major position are dropped.
  std::vector<double> x_major, x_minor, y_major, y_minor;
  std::vector<PlacedText> texts;
  std::optional<Rect> legend_box;
  std::vector<LegendRow> legend_rows;
  std::optional<Rect> color_bar;
};

// Other plot-area limits than the figure's own, for zoom.
struct ViewLimits {
  Range x;
  Range y;
  friend bool operator==(const ViewLimits&, const ViewLimits&) = default;
};

// Throws std::invalid_argument for limits that are not finite or equal, or a dpi not above 0.
Layout compute_layout(const Figure& figure, int width_px, int height_px);
Layout compute_layout(const Figure& figure, int width_px, int height_px, const ViewLimits& view);

// Tick label text: fixed notation with `decimals` places, never "-0".
std::string tick_text(double value, int decimals);
// The fewest decimals (0..10) that show every value exactly to 1e-9 of the largest.
int fewest_decimals(const std::vector<double>& values);

}  // namespace tarvek::figure
