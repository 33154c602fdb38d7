// JSON text: the pieces of a JSON document written by hand (strings, numbers,
// null). Used by the batch summary. Guarantees: any UTF-8 string becomes a
// valid JSON string; a number text is passed through only when JSON accepts it.
#pragma once

#include <string>
#include <string_view>

namespace tarvek::batch {

// `text` as a JSON string literal, quotes included: quote, backslash and the
// control characters escaped; bytes that are not valid UTF-8 become U+FFFD.
std::string json_string(std::string_view text);

// True when `text` is a number in JSON's grammar ("0.51", "2.5e-05", "-0.0";
// not "nan", "inf", ".5" or "1.").
bool is_json_number(std::string_view text);

}  // namespace tarvek::batch
