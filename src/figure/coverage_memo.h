// Coverage memo: the last coverage layer made from very many points, kept
// with the points, pen and pixels it was made from, so that a figure drawn
// again with the same data (a press with the same data file, other inputs
// changed) takes the layer instead of covering a million segments again.
// Used by the cairo renderer for dense lines and for many markers.
// Guarantees: a layer is given back only for points, radius and layer
// rectangle equal bit for bit to those it was made from; safe to use from
// several threads; holds one layer, so it costs one copy of the points.
#pragma once

#include <functional>
#include <mutex>
#include <span>
#include <type_traits>
#include <vector>

#include "figure/geometry.h"
#include "figure/marker_stamps.h"
#include "figure/same_bits.h"

namespace tarvek::figure {

// Where a layer lies and how wide its pen or markers are.
struct CoverageFrame {
  double radius = 0.0;
  int x0 = 0, y0 = 0, width = 0, height = 0;
  bool operator==(const CoverageFrame&) const = default;
};

// `Points` is std::vector<Point> (markers, given as a span) or a vector of
// runs of them (a line).
template <typename Points>
class CoverageMemo {
 public:
  // Markers are looked up from the caller's span, kept as a vector.
  using Given = std::conditional_t<std::is_same_v<Points, std::vector<Point>>, std::span<const Point>, Points>;
  CoverageLayer get(const Given& points, const CoverageFrame& frame, const std::function<CoverageLayer()>& make) {
    {
      std::lock_guard lock(mutex_);
      if (filled_ && frame_ == frame && same_points(points_, points)) return layer_;
    }
    CoverageLayer layer = make();
    std::lock_guard lock(mutex_);
    store(points);  // reuses the room of the last points
    frame_ = frame;
    layer_ = layer;
    filled_ = true;
    return layer;
  }

 private:
  void store(const std::vector<std::vector<Point>>& runs) { points_ = runs; }
  void store(std::span<const Point> points) { points_.assign(points.begin(), points.end()); }
  static bool same_points(std::span<const Point> a, std::span<const Point> b) { return same_bits(a, b); }
  static bool same_points(const std::vector<std::vector<Point>>& a, const std::vector<std::vector<Point>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
      if (!same_bits<Point>(a[k], b[k])) return false;
    return true;
  }

  std::mutex mutex_;
  bool filled_ = false;
  Points points_;
  CoverageFrame frame_;
  CoverageLayer layer_;
};

}  // namespace tarvek::figure
