// Line coverage: a solid line of very many segments drawn straight into a
// one-byte coverage layer, each segment a band with round ends, no cairo call.
// Used by the cairo renderer for lines too dense to stroke in good time.
// Guarantees: a pixel is covered exactly when its centre lies within `radius`
// of some segment (up to rounding at the band's edge), whatever the order or
// repetition of the segments; a segment's stretch over ground already
// covered whole, or out of the line's reach (line_reach.h), is skipped a
// group, block or tile at a time, so a line that covers the same ground many
// times costs about what it covers; a line of more than 2^18 points shares
// the work with one helper thread, ended before the layer is returned.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "figure/geometry.h"
#include "figure/marker_stamps.h"

namespace tarvek::figure {

// Called now and then with how many segments are done, for a progress bar.
using SegmentsDone = std::function<void(std::int64_t)>;

// The coverage (0 or 255) of the runs of `runs` (each a polyline of device
// points) over the pixels from (x0, y0), width x height. Points that are not
// finite end a run.
CoverageLayer line_coverage(const std::vector<std::vector<Point>>& runs, double radius, int x0, int y0,
                            int width, int height, const SegmentsDone& done = {});

}  // namespace tarvek::figure
