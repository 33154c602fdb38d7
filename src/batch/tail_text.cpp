/*
 * Prints a tail probability from the double itself while that has full precision, and rebuilds
 * mantissa and exponent from the base-10 logarithm below that.
 */
#include "batch/tail_text.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "engine/number_text.h"

namespace tarvek::batch {

std::string tail_text(double value, double log10) {
  if (std::isnan(value) || std::isnan(log10)) return "not a number";
  if (value == 0 && std::isinf(log10)) return engine::shortest_text(value);
  if (value >= DBL_MIN) return engine::shortest_text(value);
  // A log10 of -400.5 gives exponent -401 and mantissa 10^0.5, printed as 3.16227766017e-401.
  double exponent = std::floor(log10);
  double mantissa = std::pow(10.0, log10 - exponent);
  if (mantissa >= 9.999999999995) {  // rounds up to 10 at 12 digits
    mantissa /= 10;
    exponent += 1;
  }
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, mantissa, std::chars_format::fixed, 11).ptr;
  std::string digits(text, end);
  while (digits.back() == '0') digits.pop_back();
  if (digits.back() == '.') digits.pop_back();
  return digits + "e" + std::to_string(static_cast<long long>(exponent));
}

}  // namespace tarvek::batch
