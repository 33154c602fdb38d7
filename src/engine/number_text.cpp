#include "engine/number_text.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <vector>

namespace tarvek::engine {

namespace {

char* put(char* out, const char* text) {
  while (*text != '\0') *out++ = *text++;
  return out;
}

char* repeat(char* out, int count, char c) {
  for (int k = 0; k < count; ++k) *out++ = c;
  return out;
}

char* copy(char* out, const char* from, const char* to) {
  while (from != to) *out++ = *from++;
  return out;
}

}  // namespace

char* write_shortest_text(char* out, double v) {
  if (std::isnan(v)) return put(out, "nan");
  if (std::isinf(v)) return put(out, v < 0 ? "-inf" : "inf");
  if (v == 0.0) return put(out, std::signbit(v) ? "-0.0" : "0.0");

  // Shortest round-trip digits in scientific form: [-]d[.ddd]e±XX[X].
  char sci[shortest_text_capacity];
  const char* const end = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific).ptr;
  const char* p = sci;
  if (*p == '-') {
    *out++ = '-';
    ++p;
  }
  char digits[24];
  int count = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[count++] = *p;
  ++p;
  const bool negative_exponent = *p++ == '-';
  int exponent = 0;
  for (; p != end; ++p) exponent = exponent * 10 + (*p - '0');
  if (negative_exponent) exponent = -exponent;

  if (exponent >= -4 && exponent < 16) {
    // Plain notation with at least one digit after the point.
    if (exponent < 0) {
      out = put(out, "0.");
      out = repeat(out, -exponent - 1, '0');
      return copy(out, digits, digits + count);
    }
    const int whole = exponent + 1;
    if (count <= whole) {
      out = copy(out, digits, digits + count);
      out = repeat(out, whole - count, '0');
      return put(out, ".0");
    }
    out = copy(out, digits, digits + whole);
    *out++ = '.';
    return copy(out, digits + whole, digits + count);
  }
  *out++ = digits[0];
  if (count > 1) {
    *out++ = '.';
    out = copy(out, digits + 1, digits + count);
  }
  // Exponent with a sign and at least two digits, as in 1e-05 and 1e+16.
  *out++ = 'e';
  *out++ = negative_exponent ? '-' : '+';
  if (exponent < 0) exponent = -exponent;
  if (exponent < 10) *out++ = '0';
  return std::to_chars(out, out + 4, exponent).ptr;
}

std::string shortest_text(double v) {
  char buf[shortest_text_capacity];
  return std::string(buf, write_shortest_text(buf, v));
}

double round_decimals(double v, int decimals) {
  if (!std::isfinite(v)) return v;
  // to_chars prints the exact binary value correctly rounded (ties to
  // even) and from_chars reads it back correctly rounded; neither depends on
  // the locale's decimal mark, as printf and strtod would.
  std::vector<char> text(static_cast<size_t>(decimals) + 330);
  const auto printed = std::to_chars(text.data(), text.data() + text.size(), v,
                                     std::chars_format::fixed, decimals);
  double rounded = v;
  std::from_chars(text.data(), printed.ptr, rounded);
  return rounded;
}

}  // namespace tarvek::engine
