// Cairo renderer: the backend for the screen, raster files, PDF, SVG and PostScript.
// Used by render_rgba and by the export formats that cairo writes.
// Guarantees: draws in device pixels in the cairo context's user space; on an unscaled image
// surface square fields go straight into the pixels (no per-square fills), clipped to the field's
// own clip rectangle rather than to the pushed clips, markers are stamped (marker_stamps.h) and
// lines whose points crowd the pixels are thinned to what the pixels show (dense_lines.h).
#pragma once

#include <cairo.h>

#include <vector>

#include "figure/renderer.h"

namespace tarvek::figure {

class CairoRenderer final : public Renderer {
 public:
  // Does not take ownership of `cr`; its current transform maps device pixels.
  explicit CairoRenderer(cairo_t* cr);

  void fill(const Path& path, const Color& color) override;
  void stroke(const Path& path, const Pen& pen) override;
  void text(const TextRun& run) override;
  void image(const Raster& image, const Rect& dest, bool smooth) override;
  void push_clip(const Path& path) override;
  void pop_clip() override;
  void square_field(const FieldGeometry& field) override;
  void markers(const MarkerSet& markers) override;
  void polyline(const std::vector<std::vector<Point>>& runs, const Pen& pen) override;

 private:
  void trace(const Path& path);
  // One stroke of the whole path.
  void stroke_whole(const Path& path, const Pen& pen);
  // A solid line of very many segments on an image surface (dense_lines.h).
  void stroke_dense(const std::vector<std::vector<Point>>& runs, const Pen& pen);
  // The ARGB32 image surface the context draws on unscaled, or null.
  cairo_surface_t* plain_image_target() const;
  cairo_t* cr_;
};

}  // namespace tarvek::figure
