// ASCII lower case: A-Z turned into a-z, every other byte kept. Used to match
// file extensions, format names and column names in any letter case.
// Guarantees: independent of the locale; UTF-8 text stays valid.
#pragma once

#include <string>
#include <string_view>

namespace tarvek::text {

std::string ascii_lower(std::string_view s);

}  // namespace tarvek::text
