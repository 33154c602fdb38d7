/*
 * Gathers one analysis's messages into a single string of whole lines in a fixed order: critical
 * input errors, other input messages, analysis warnings, the engine's error, then files not
 * written.
 */
#include "batch/messages.h"

#include <new>

namespace tarvek::batch {

std::string message_lines(const AnalysisOutcome& o, const WriteReport& report, const std::string& where) {
  const std::string error = "tarvek-batch: " + where + "error: ";
  const std::string warning = "tarvek-batch: " + where + "warning: ";
  std::string out;
  for (const std::string& m : o.state.input_error_message.critical) out += error + m + "\n";
  const auto& non_critical = o.state.input_error_message.non_critical;
  for (std::size_t i = 0; i < non_critical.size(); ++i) {
    // The data file's message comes last; here it stops the analysis.
    const bool data_message = o.data_failed && i + 1 == non_critical.size();
    if (data_message)
      out += error + "data file \"" + o.request.data.value_or("") + "\": " + non_critical[i] + "\n";
    else
      out += warning + non_critical[i] + "\n";
  }
  for (const std::string& w : o.warnings) out += warning + w + "\n";
  if (!o.engine_error.empty()) out += error + o.engine_error + "\n";
  for (const std::string& e : report.errors) out += error + e + "\n";
  return out;
}

std::string failure_reason(const std::exception& e) {
  // The text of bad_alloc is up to the library, so the type is tested instead; classes derived
  // from it match too.
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "not enough memory";
  return e.what();
}

}  // namespace tarvek::batch
