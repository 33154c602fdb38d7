// Source date: the fixed time that written files record instead of the time
// of writing, taken from SOURCE_DATE_EPOCH as reproducible builds set it.
// Used by the PDF, PostScript and EPS writers and by the zip archive.
// Guarantees: only a decimal count of seconds since 1970-01-01 00:00 UTC, up
// to the last second of the year 9999, counts; any other value is not used.
#pragma once

#include <ctime>
#include <optional>
#include <string_view>

namespace tarvek::files {

inline constexpr const char* source_date_variable = "SOURCE_DATE_EPOCH";
inline constexpr std::time_t last_source_date = 253402300799;  // 9999-12-31 23:59:59 UTC

// The time `text` names: digits only, from 0 to last_source_date.
std::optional<std::time_t> parse_source_date(std::string_view text);

// The time SOURCE_DATE_EPOCH names, when it is set to such a value.
std::optional<std::time_t> source_date();

// SOURCE_DATE_EPOCH is set, but not to a value parse_source_date takes.
bool source_date_malformed();

}  // namespace tarvek::files
