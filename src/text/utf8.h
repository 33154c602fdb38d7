// UTF-8 character boundaries: where a character starts, for cutting a text
// without splitting one. Used wherever a name or a label is shortened by bytes.
// Guarantees: a cut at character_start never leaves half a character behind.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvek::text {

// A byte that continues a multi-byte character (10xxxxxx).
constexpr bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of the character that holds byte `i` (i < s.size()); 0 when only
// continuation bytes precede it.
std::size_t character_start(std::string_view s, std::size_t i);

}  // namespace tarvek::text
