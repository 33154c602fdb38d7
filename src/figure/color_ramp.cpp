/*
 * Checks a list of colour stops once, on construction, so that the lookup can interpolate between
 * neighbours without checking again.
 */
#include "figure/color_ramp.h"

#include <cmath>
#include <stdexcept>

namespace tarvek::figure {

ColorRamp::ColorRamp() : stops_{{0.0, colors::black}} {}

ColorRamp::ColorRamp(std::vector<Stop> stops) : stops_(std::move(stops)) {
  if (stops_.empty()) throw std::invalid_argument("a colour ramp needs at least one stop");
  for (std::size_t k = 0; k < stops_.size(); ++k) {
    if (!std::isfinite(stops_[k].value))
      throw std::invalid_argument("colour ramp stops must be finite");
    // Equal neighbours are refused too, since the lookup divides by their difference.
    if (k > 0 && !(stops_[k].value > stops_[k - 1].value))
      throw std::invalid_argument("colour ramp stops must ascend strictly");
  }
}

Color ColorRamp::at(double value) const {
  // NaN must leave first: it fails both end tests below and would reach the interpolation.
  if (std::isnan(value)) return colors::transparent;
  if (value <= stops_.front().value) return stops_.front().color;
  if (value >= stops_.back().value) return stops_.back().color;
  // The value now lies strictly between the end stops, so the search stops inside the list. With
  // stops at 0 and 10, 2.5 gives t = 0.25.
  std::size_t k = 1;
  while (stops_[k].value < value) ++k;
  const Stop& lo = stops_[k - 1];
  const Stop& hi = stops_[k];
  const double t = (value - lo.value) / (hi.value - lo.value);
  auto mix = [t](double a, double b) { return a + (b - a) * t; };
  return Color{mix(lo.color.r, hi.color.r), mix(lo.color.g, hi.color.g),
               mix(lo.color.b, hi.color.b), mix(lo.color.a, hi.color.a)};
}

}  // namespace tarvek::figure
