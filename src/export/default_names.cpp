/*
 * Builds file names without extensions from run parameters or a clock time, each function working
 * on its own.
 */
#include "export/default_names.h"

#include <algorithm>
#include <stdexcept>

#include "engine/number_text.h"

namespace tarvek::exporting {

namespace {

// std::remove only shifts the kept characters forward, and erase then cuts the leftover tail. Text
// without a point, such as "1e-05", passes unchanged.
std::string without_points(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
  return text;
}

}  // namespace

std::string roc_curve_name(std::int64_t p, std::int64_t q) {
  return "ROC_curve_P" + std::to_string(p) + "_Q" + std::to_string(q);
}

std::string plot_f1h1_name(double f1, double h1) {
  return without_points("Plot_" + engine::shortest_text(h1) + "_" + engine::shortest_text(f1));
}

std::string zip_initial_name(std::time_t now) {
  ::tzset();  // a changed TZ counts, as localtime_r alone need not look
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr)
    throw std::runtime_error("the time " + std::to_string(now) + " has no local date");
  char text[32];
  const std::size_t n = std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
  // strftime returns 0 when the result does not fit, and the buffer's contents are then
  // unspecified.
  if (n == 0) throw std::runtime_error("the time " + std::to_string(now) + " has no 14-digit form");
  return "TARVEK_" + std::string(text, n);
}

}  // namespace tarvek::exporting
