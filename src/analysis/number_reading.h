// Number reading: the decimal text an entry or a data cell may hold, and the
// text a rounded entry value is written back as. Used by validation, the
// change watcher and the data-file reader. Guarantees: locale-independent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvek::analysis {

// Reads `text` exactly (no white space allowed): an optional sign, then
// digits with an optional decimal point and exponent, or inf, infinity or
// nan in any letter case. Numbers beyond the range of a double read as an
// infinity, numbers too small as zero. Empty: the text does not parse.
std::optional<double> parse_decimal(std::string_view text);

// Entry text: as parse_decimal after removing white space at both ends.
std::optional<double> read_number(std::string_view text);

// Text a rounded value is written back into its entry as: the shortest text
// that reads back as the same double, "Inf" and "-Inf" for infinities.
std::string entry_text(double value);

}  // namespace tarvek::analysis
