// Number reading: the decimal text an entry or a data cell may hold, and the
// text a rounded entry value is written back as. Used by validation, the
// change watcher and the data-file reader. Guarantees: locale-independent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvek::analysis {

// Reads `text` exactly (no white space allowed): an optional sign, then
// digits with an optional decimal point and exponent, or inf, infinity or
// nan in any letter case. Numbers beyond the range of a double read as an
// infinity, numbers too small as zero. Empty: the text does not parse.
std::optional<double> parse_decimal(std::string_view text);

namespace detail {

// Exact powers of ten: every one up to 10^22 is a double.
inline constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The plain numeral (digits with at most one point, no sign) at the start of
// [p, end), read without the general parser: at most 15 digits make an
// integer m below 2^53, the point stands k <= 15 places from its end, m and
// 10^k are exact doubles and one division rounds correctly (Clinger, "How to
// read floating point numbers accurately", PLDI 1990): the very double
// parse_decimal gives. Returns the end of what was read, or nullptr when no
// such numeral starts there (more digits, no digit at all).
inline const char* read_plain_numeral(const char* p, const char* end, double& value) {
  const char* const start = p;
  std::uint64_t m = 0;
  while (p < end && static_cast<unsigned char>(*p - '0') < 10) m = m * 10 + static_cast<unsigned>(*p++ - '0');
  const char* const point = p;
  if (p < end && *p == '.') {
    ++p;
    while (p < end && static_cast<unsigned char>(*p - '0') < 10) m = m * 10 + static_cast<unsigned>(*p++ - '0');
  }
  const auto digits = (p - start) - (p != point ? 1 : 0);
  if (digits == 0 || digits > 15) return nullptr;
  const auto k = p == point ? 0 : p - point - 1;
  value = static_cast<double>(m) / exact_powers_of_ten[k];
  return p;
}

}  // namespace detail

// Entry text: as parse_decimal after removing white space at both ends.
std::optional<double> read_number(std::string_view text);

// Text a rounded value is written back into its entry as: the shortest text
// that reads back as the same double, "Inf" and "-Inf" for infinities.
std::string entry_text(double value);

}  // namespace tarvek::analysis
