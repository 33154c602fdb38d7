// Line points memo: the last very long line's points in device pixels (its
// simplified runs and its marker centres), kept with the line and the plot
// transform they came from. Used by the figure drawing, so that a figure
// drawn again with the same data file (other inputs changed) skips the pass
// over a million points.
// Guarantees: points are given back only for a line whose own points and
// transform are equal bit for bit to those they were made from, whose shared
// points are the same (never changed) ones, with markers asked alike; safe to
// use from several threads; holds one line.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "figure/figure.h"
#include "figure/geometry.h"
#include "figure/layout.h"

namespace tarvek::figure {

struct LinePoints {
  std::vector<std::vector<Point>> runs;  // the line's simplified runs
  std::vector<Point> centres;            // marker centres; empty without markers
};

class LinePointsMemo {
 public:
  std::shared_ptr<const LinePoints> get(const Polyline& line, const DataTransform& transform, bool with_markers,
                                        const std::function<LinePoints()>& make);

 private:
  // What the points were made from: the line's own points as they were,
  // its shared ones by their owner and place.
  struct Source {
    std::vector<double> x, y;
    std::weak_ptr<const void> owner;
    const double* shared_x = nullptr;
    const double* shared_y = nullptr;
    std::size_t shared_size = 0;
    std::size_t shared_after = 0;
    bool shared = false;
    DataTransform transform;
    bool with_markers = false;
  };
  static bool made_from(const Source& source, const Polyline& line, const DataTransform& transform,
                        bool with_markers);
  static void keep(Source& source, const Polyline& line, const DataTransform& transform, bool with_markers);

  std::mutex mutex_;
  Source source_;
  std::shared_ptr<const LinePoints> points_;
};

}  // namespace tarvek::figure
