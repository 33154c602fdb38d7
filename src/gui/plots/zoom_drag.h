// Zoom drag: the rubber-band rectangle of the toolbar's zoom mode.
// While zoom is on, a drag in the plot area draws a dashed rectangle on the
// canvas (no re-render while dragging); the release zooms to it.
// Guarantees: a click without a drag changes nothing.
#pragma once

namespace tarvek::app {
struct App;
}

namespace tarvek::plots {

// Binds the press and release of mouse button 1 on the figure's canvas.
void bind_zoom_drag(app::App& app, int index);
// Follows the pointer with the rectangle while a zoom drag is under way.
void drag_to(app::App& app, int index, double x, double y);
// Forgets a drag that was cut off (a run, zoom turned off) and takes its
// rectangle off the canvas, so no band outlives the drag.
void drop_drag(app::App& app, int index);

}  // namespace tarvek::plots
