// Renderer: the drawing interface every backend implements, in device pixels.
// Used by draw_figure; backends: cairo (image, PDF, SVG, PostScript) and PGF.
// Guarantees: a backend needs only the core (fill, stroke, text, image, clip); square_field and
// markers are optional fast paths whose defaults go through the core: the field as nearest-neighbour
// images, the markers as one path of circles, one per distinct position on the marker grid.
#pragma once

#include <string>
#include <span>
#include <vector>

#include "figure/color.h"
#include "figure/color_ramp.h"
#include "figure/geometry.h"
#include "figure/raster.h"

namespace tarvek::figure {

struct Pen {
  Color color = colors::black;
  double width_px = 1.0;
  std::vector<double> dashes_px;  // on, off, ...; empty for a solid line
};

struct TextRun {
  std::string text;
  std::string family;
  double size_px = 10.0;
  Color color = colors::black;
  Point origin;            // left end of the baseline
  double angle_deg = 0.0;  // counter-clockwise
};

// A square field placed in device pixels: column centres cx (in column
// order), row centres cy (in row order), one side, and the clip rectangle.
struct FieldGeometry {
  std::vector<double> cx;
  std::vector<double> cy;
  double side = 1.0;
  const std::vector<double>* values = nullptr;  // x-major, cx.size() * cy.size()
  const ColorRamp* ramp = nullptr;
  Rect clip;
};

// Filled circles of one radius and colour, centred in device pixels; any
// number, repeated ones included. Only what lies inside `clip` shows.
struct MarkerSet {
  std::span<const Point> centres;  // held by the caller while drawn
  double radius = 1.0;
  Color color = colors::black;
  Rect clip;
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  virtual void fill(const Path& path, const Color& color) = 0;
  virtual void stroke(const Path& path, const Pen& pen) = 0;
  virtual void text(const TextRun& run) = 0;
  // `image` stretched over `dest`; smooth = false keeps its pixels crisp.
  virtual void image(const Raster& image, const Rect& dest, bool smooth) = 0;
  // Clips nest: each push narrows the clip until the matching pop.
  virtual void push_clip(const Path& path) = 0;
  virtual void pop_clip() = 0;

  virtual void square_field(const FieldGeometry& field);
  virtual void markers(const MarkerSet& markers);
  // A line as runs of device points, each run a polyline of its own.
  virtual void polyline(const std::vector<std::vector<Point>>& runs, const Pen& pen);
};

// The default square_field: the field as images and clip paths through the
// core. A lattice of even steps becomes one image with a pixel per lattice
// cell (plus thin strips for the last column and row); any other lattice is
// rasterised at four times the device resolution.
void embed_square_field(Renderer& renderer, const FieldGeometry& field);

// The runs as one path: a move to each run's first point, a line to each next.
Path polyline_path(const std::vector<std::vector<Point>>& runs);

// The default markers: each distinct centre on the marker grid once, as one
// filled path of circles; those that cannot reach the clip are left out.
void fill_markers(Renderer& renderer, const MarkerSet& markers);

}  // namespace tarvek::figure
