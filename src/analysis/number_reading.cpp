/*
 * Turns entry and data-cell text into doubles, and rounded values back into text. Parsing tries
 * the plain-numeral reader first, then the words for infinity and not-a-number, then a grammar
 * scan followed by std::from_chars. The scan both rejects malformed text and keeps the parts that
 * later tell overflow from underflow.
 */
#include "analysis/number_reading.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "engine/number_text.h"
#include "text/text_space.h"

namespace tarvek::analysis {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_word(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_word[i]) return false;
  }
  return true;
}

// A decimal numeral without sign: digits [. digits] | . digits, then an
// optional exponent. Fills the parts needed to tell overflow from underflow.
struct Numeral {
  // Views into the scanned text, so a Numeral must not outlive it.
  std::string_view int_digits, frac_digits;
  bool exponent_negative = false;
  std::int64_t exponent = 0;  // saturated
};

bool scan_numeral(std::string_view s, Numeral& n) {
  std::size_t i = 0;
  while (i < s.size() && is_digit(s[i])) ++i;
  n.int_digits = s.substr(0, i);
  if (i < s.size() && s[i] == '.') {
    const std::size_t start = ++i;
    while (i < s.size() && is_digit(s[i])) ++i;
    n.frac_digits = s.substr(start, i - start);
  }
  if (n.int_digits.empty() && n.frac_digits.empty()) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) n.exponent_negative = s[i++] == '-';
    if (i == s.size() || !is_digit(s[i])) return false;
    // Digits past the cap are still consumed but no longer counted: the exponent stays below 10^13
    // and cannot overflow.
    for (; i < s.size() && is_digit(s[i]); ++i)
      if (n.exponent < 1'000'000'000'000) n.exponent = n.exponent * 10 + (s[i] - '0');
  }
  return i == s.size();
}

// For a numeral out of the range of a double: true when it is too large
// (its leading significant digit stands at a power of ten of 0 or above).
bool overflows(const Numeral& n) {
  // Power of ten of the leading significant digit, before the exponent is added. For 0.05e400 the
  // integer part is all zeros and one zero follows the point, so lead is -2, then 398: too large.
  std::int64_t lead = static_cast<std::int64_t>(n.int_digits.size()) - 1;
  std::size_t k = 0;
  while (k < n.int_digits.size() && n.int_digits[k] == '0') ++k;
  if (k == n.int_digits.size()) {
    std::size_t j = 0;
    while (j < n.frac_digits.size() && n.frac_digits[j] == '0') ++j;
    lead = -1 - static_cast<std::int64_t>(j);
  } else {
    lead -= static_cast<std::int64_t>(k);
  }
  lead += n.exponent_negative ? -n.exponent : n.exponent;
  return lead >= 0;
}

}  // namespace

std::optional<double> parse_decimal(std::string_view text) {
  // Plain numerals, the usual cells of a data file, without the general parser.
  if (!text.empty()) {
    const bool signed_text = text[0] == '+' || text[0] == '-';
    const char* const end = text.data() + text.size();
    double v = 0;
    // The fast result counts only if it consumed the whole text; "1e5" or a numeral of 16 digits
    // falls through to the general path.
    if (detail::read_plain_numeral(text.data() + (signed_text ? 1 : 0), end, v) == end)
      return (signed_text && text[0] == '-' ? -1.0 : 1.0) * v;
  }
  bool negative = false;
  // The sign is taken off here because std::from_chars accepts no leading plus. A second sign, as
  // in "--5", then fails the scan.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (equals_word(text, "inf") || equals_word(text, "infinity"))
    return sign * std::numeric_limits<double>::infinity();
  if (equals_word(text, "nan")) return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);

  Numeral numeral;
  // Must precede std::from_chars, which by itself would accept forms outside this grammar, such as
  // "nan(1)".
  if (!scan_numeral(text, numeral)) return std::nullopt;
  double value = 0;
  const auto res =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // std::from_chars leaves value untouched when out of range, so the result is chosen here: 1e400
  // gives infinity, 1e-400 gives zero.
  if (res.ec == std::errc::result_out_of_range)
    value = overflows(numeral) ? std::numeric_limits<double>::infinity() : 0.0;
  else if (res.ec != std::errc() || res.ptr != text.data() + text.size())
    return std::nullopt;
  return sign * value;
}

std::optional<double> read_number(std::string_view text) { return parse_decimal(text::trim_space(text)); }

std::string entry_text(double value) {
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  return engine::shortest_text(value);
}

}  // namespace tarvek::analysis
