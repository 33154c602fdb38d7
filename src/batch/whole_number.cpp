#include "batch/whole_number.h"

#include <cmath>

#include "analysis/number_reading.h"

namespace tarvek::batch {

std::optional<int> read_whole_number(std::string_view text, int min, int max) {
  const std::optional<double> v = analysis::read_number(text);
  // NaN fails every comparison, so it is refused with the rest.
  if (!v || !(*v >= min && *v <= max) || std::trunc(*v) != *v) return std::nullopt;
  return static_cast<int>(*v);
}

std::string whole_number_problem(std::string_view text, int min, int max) {
  return "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", not \"" +
         std::string(text) + "\"";
}

}  // namespace tarvek::batch
