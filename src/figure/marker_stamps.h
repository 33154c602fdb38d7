// Marker stamps: many filled circles of one size drawn by stamping one
// pre-rendered coverage mask per sub-pixel position, so that a million
// markers cost what the distinct positions they cover cost.
// Used by the cairo renderer on image surfaces.
// Guarantees: each pixel's coverage is the largest that any marker's own
// antialiased circle, as cairo fills it at the marker's position, gives it,
// whatever the number, order or repetition of the markers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "figure/geometry.h"

namespace tarvek::figure {

// Every renderer puts a marker's centre on a grid of this many steps per
// device pixel, a shift of at most 1/64 pixel.
inline constexpr int marker_grid = 32;

Point snap_to_marker_grid(Point centre);

// One coordinate in steps of the marker grid: round(v * marker_grid), ties to
// even as nearbyint rounds, without a library call (adding and taking away
// 1.5 * 2^52 leaves no bits below the units).
inline double marker_grid_steps(double v) {
  constexpr double shift = 6755399441055744.0;
  const double scaled = v * marker_grid;
  if (!(scaled < 4503599627370496.0 && scaled > -4503599627370496.0)) return scaled;  // whole already, or NaN
  return scaled >= 0 ? (scaled + shift) - shift : (scaled - shift) + shift;
}

// Whether markers of this radius (device pixels) are drawn by stamps; larger
// ones are few on any figure and are filled as paths.
bool stamps_suit(double radius);

// Coverage of a rectangle of device pixels, one byte per pixel.
struct CoverageLayer {
  int x0 = 0;
  int y0 = 0;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row, as cairo wants for an A8 surface
  std::vector<std::uint8_t> alpha;
};

// The combined coverage of circles of `radius` around `centres` (device
// pixels, put on the marker grid here) over the pixels from (x0, y0), width x
// height. Centres that are not finite are left out.
CoverageLayer marker_coverage(std::span<const Point> centres, double radius, int x0, int y0, int width,
                              int height);

}  // namespace tarvek::figure
