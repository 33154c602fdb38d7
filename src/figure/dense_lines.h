// Dense lines: what a raster stroke does with a line whose points crowd the
// pixels, as a curve of a million points that zigzags instead of climbing.
// Used by the cairo renderer on image surfaces; vector files keep every point.
// Guarantees: a run of more than `min_run` consecutive points inside one
// device pixel column becomes its first point, the four corners of the box
// round all its points, upright strokes across the box at most a pen's width
// apart where the pen is narrower than the box, and its last point: a stroke
// of the pen then covers the box whole, as the crowded segments did, and at
// most its corners more, for a pen of any width; the ways in and out stay.
// A run those strokes would lengthen, and every other point, is kept as it is.
#pragma once

#include <cstddef>
#include <vector>

#include "figure/geometry.h"

namespace tarvek::figure {

// Runs longer than this are thinned; an ordinary curve, already simplified
// (polyline_simplify.h), holds a few dozen points per column at the most.
inline constexpr std::size_t dense_column_run = 256;

// Lines with more segments than this after thinning are stroked one segment
// at a time and without antialiasing: one stroke of that many crossing
// segments costs cairo time that grows with the square of their number.
inline constexpr std::size_t dense_line_segments = 16384;

// Whether some run of more than `min_run` consecutive points lies inside one
// pixel column, so that thin_pixel_columns would change the line.
bool has_crowded_column(const std::vector<Point>& points, std::size_t min_run = dense_column_run);

// `pen_px`: the width of the pen that will stroke the line, device pixels.
std::vector<Point> thin_pixel_columns(const std::vector<Point>& points, double pen_px,
                                      std::size_t min_run = dense_column_run);

}  // namespace tarvek::figure
