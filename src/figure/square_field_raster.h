// Square-field rasteriser: paints a field of squares straight into a pixel buffer.
// Used by the raster backend's fast path and by the embedding of irregular lattices.
// Guarantees: each pixel (by its centre) shows the square drawn last over it, in O(pixels + N); the
// squares are painted over the buffer's contents; pixels no square covers are left alone. A square
// edge within edge_slack_px of a pixel centre counts as on it, so squares that meet leave no pixel
// uncovered when rounding puts their shared edge a hair either side of a centre.
#pragma once

#include <cstdint>
#include <vector>

#include "figure/renderer.h"

namespace tarvek::figure {

// Premultiplied native-endian ARGB32 words, `stride_px` words per row.
void rasterize_square_field(const FieldGeometry& field, std::uint32_t* pixels, int width,
                            int height, int stride_px);

inline constexpr double edge_slack_px = 1e-6;

// For pixels first_px .. end_px - 1 along one axis: the largest index whose
// square [c - side/2, c + side/2), both edges moved down by edge_slack_px,
// holds the pixel's centre, or -1.
std::vector<int> last_covering(const std::vector<double>& centres, double side, int first_px,
                               int end_px);

}  // namespace tarvek::figure
