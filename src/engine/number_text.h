// Number text: the shortest decimal text of a double, and decimal rounding.
// Used by the Results panel, entry write-backs, CSV tables and file names.
// Guarantees: shortest_text reads back as the same double; rounding is exact.
#pragma once

#include <cstddef>
#include <string>

namespace tarvek::engine {

// Shortest text that reads back as `v`, with at least one digit after the
// point: "0.51", "1.0", "0.0". Plain notation for 1e-4 <= |v| < 1e16,
// otherwise mantissa, 'e', sign and at least two exponent digits ("2.5e-05",
// "1e+16"). Not-a-number gives "nan", infinities "inf" and "-inf".
std::string shortest_text(double v);

// Room that write_shortest_text needs at most ("-2.2250738585072014e-308" and
// the like are 24 characters).
inline constexpr std::size_t shortest_text_capacity = 32;

// The text of shortest_text(v) written at `out`, which must have room for
// shortest_text_capacity characters; returns the end. Allocates nothing, for
// writers of millions of numbers.
char* write_shortest_text(char* out, double v);

// `v` rounded to `decimals` places, correctly rounded from the exact binary
// value with exact halves going to the even digit (0.03125 -> 0.0312).
// Infinities and not-a-number pass through unchanged.
double round_decimals(double v, int decimals);

}  // namespace tarvek::engine
