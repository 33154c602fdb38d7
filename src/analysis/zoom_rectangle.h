// Zoom rectangle: the view a rubber-band drag in a plot area asks for.
// Used by the figure view when the Zoom tool's drag ends; needs no Tk.
// Guarantees: the view's ranges ascend whichever way the drag went and lie inside the current view.
#pragma once

#include <optional>

#include "figure/geometry.h"
#include "figure/layout.h"

namespace tarvek::analysis {

// A drag narrower or lower than this, in pixels, is a click: no zoom.
inline constexpr double min_zoom_drag_px = 5.0;

// The view spanned by a drag from `press` to `release` (device pixels), both
// first moved onto the plot area of `transform`; nothing when the drag is
// below min_zoom_drag_px along either axis.
std::optional<figure::ViewLimits> zoom_rectangle(const figure::DataTransform& transform, figure::Point press,
                                                 figure::Point release);

}  // namespace tarvek::analysis
