// UTF-8 text: where a character starts, for cutting a text without splitting
// one, and whether bytes are valid UTF-8. Used wherever a name is shortened by
// bytes, by the data-file reader and by tarvek-batch for the titles it is given.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvek::text {

// A byte that continues a multi-byte character (10xxxxxx).
constexpr bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of the character that holds byte `i` (i < s.size()); 0 when only
// continuation bytes precede it.
std::size_t character_start(std::string_view s, std::size_t i);

// Strict, as the Unicode standard defines it: no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view s);

}  // namespace tarvek::text
