/*
 * Turns two drag corners into data limits: clamps them to the plot, tests the size in pixels, then
 * converts and sorts.
 */
#include "analysis/zoom_rectangle.h"

#include <algorithm>
#include <cmath>

namespace tarvek::analysis {

std::optional<figure::ViewLimits> zoom_rectangle(const figure::DataTransform& transform, figure::Point press,
                                                 figure::Point release) {
  const figure::Rect& plot = transform.plot();
  auto onto_plot = [&](figure::Point p) {
    return figure::Point{std::clamp(p.x, plot.x, plot.right()), std::clamp(p.y, plot.y, plot.bottom())};
  };
  const figure::Point a = onto_plot(press), b = onto_plot(release);
  // Measured after clamping, so a long drag wholly beyond one edge has size 0 on that axis and
  // gives no zoom; the negated >= also rejects NaN.
  if (!(std::abs(a.x - b.x) >= min_zoom_drag_px) || !(std::abs(a.y - b.y) >= min_zoom_drag_px))
    return std::nullopt;
  const figure::Point da = transform.to_data(a), db = transform.to_data(b);
  // Ascending like the view it zooms into (the figures' axes ascend).
  return figure::ViewLimits{{std::min(da.x, db.x), std::max(da.x, db.x)},
                            {std::min(da.y, db.y), std::max(da.y, db.y)}};
}

}  // namespace tarvek::analysis
