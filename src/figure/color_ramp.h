// Colour ramp: colours linear in RGB between stops placed at data values.
// Used by square fields (value -> colour) and colour bars (the gradient).
// Guarantees: below the first stop the first colour, above the last stop the last colour; NaN transparent.
#pragma once

#include <vector>

#include "figure/color.h"

namespace tarvek::figure {

class ColorRamp {
 public:
  struct Stop {
    double value;
    Color color;
  };

  // One opaque black stop, so that a default-built field is still drawable.
  ColorRamp();
  // Stops at strictly ascending finite values; throws std::invalid_argument otherwise.
  explicit ColorRamp(std::vector<Stop> stops);

  Color at(double value) const;
  double lowest() const { return stops_.front().value; }
  double highest() const { return stops_.back().value; }
  const std::vector<Stop>& stops() const { return stops_; }

 private:
  std::vector<Stop> stops_;
};

}  // namespace tarvek::figure
