// ROC points: the curve of scored cases, one point per distinct score from the highest down, as
// (false alarm rate, hit rate). Used by tarvek-batch's --scores, whose points then take the path of
// a data file's. Guarantees: tied scores make one diagonal step, so the trapezoid area under
// (0, 0), the points and (1, 1) is the Mann-Whitney U/(P·Q) with ties counted as one half.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/tied_null.h"

namespace tarvek::batch {

struct RocPoints {
  std::vector<double> x;  // false alarm rate: non-events at or above the threshold / Q
  std::vector<double> y;  // hit rate: events at or above the threshold / P
  std::size_t tied_groups = 0;  // scores shared by two cases or more
  std::size_t tied_cases = 0;   // cases in those groups
  engine::ScoreGroups groups;   // the cases of each point, in the points' order
};

// The points of the cases with the event (`events`) and without; both must
// hold at least one score, and no score may be NaN (it equals no threshold,
// so no step would pass it): std::invalid_argument otherwise. Infinities are
// scores like any other. Takes the scores to sort them in place.
RocPoints roc_points(std::vector<double> events, std::vector<double> non_events);

// Points as a data file the window reads: a header line, then "x,y" per
// point, each number in the shortest text that reads back as the same double.
std::string points_file_text(const std::vector<double>& x, const std::vector<double>& y);

}  // namespace tarvek::batch
