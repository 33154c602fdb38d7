/*
 * Both queries read the environment afresh at each call and share one strict parser, so they
 * cannot differ on what counts as a date.
 */
#include "files/source_date.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace tarvek::files {

std::optional<std::time_t> parse_source_date(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  long long seconds = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // Twenty nines overflow long long and set ec, while 253402300800 parses but is refused as one
  // past the limit.
  if (ec != std::errc() || end != text.data() + text.size() || seconds > last_source_date) return std::nullopt;
  return static_cast<std::time_t>(seconds);
}

std::optional<std::time_t> source_date() {
  const char* text = std::getenv(source_date_variable);
  if (text == nullptr) return std::nullopt;
  return parse_source_date(text);
}

bool source_date_malformed() {
  const char* text = std::getenv(source_date_variable);
  return text != nullptr && !parse_source_date(text);
}

}  // namespace tarvek::files
