// White space in UTF-8 text: the characters with the Unicode White_Space
// property. Used to trim entry texts and paths and to split data-file lines.
// Guarantees: never splits a multi-byte character; ASCII costs one compare.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvek::text {

// Byte length of the white-space character that starts at s[i], or 0.
std::size_t space_at(std::string_view s, std::size_t i);
// Byte length of the white-space character that ends just before s[end], or 0.
std::size_t space_before(std::string_view s, std::size_t end);
// `s` without white space at either end.
std::string_view trim_space(std::string_view s);

}  // namespace tarvek::text
