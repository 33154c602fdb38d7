/*
 * Turns the two message lists into one text, critical block first, each block a counted heading
 * followed by one dashed line per message.
 */
#include "analysis/fault_report.h"

#include <vector>

namespace tarvek::analysis {

namespace {

std::string block(const char* heading, const std::vector<std::string>& messages) {
  std::string text = std::string(heading) + " (" + std::to_string(messages.size()) + "x):";
  for (const auto& m : messages) text += "\n - " + m;
  return text;
}

}  // namespace

std::string build_fault_report(const FaultMessages& messages) {
  std::string report;
  if (!messages.critical.empty()) report = block("Critical Errors", messages.critical);
  if (!messages.non_critical.empty()) {
    // The blank line only separates two blocks; a lone non-critical block starts the text
    // directly.
    if (!report.empty()) report += "\n\n";
    report += block("Non Critical Errors", messages.non_critical);
  }
  return report;
}

}  // namespace tarvek::analysis
