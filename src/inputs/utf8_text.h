// UTF-8 text: whether bytes are valid UTF-8. Used by the data-file reader
// and by tarvek-batch for the titles it is given. Guarantees: strict, as
// the Unicode standard defines it: no overlong forms, no surrogates, nothing
// above U+10FFFF.
#pragma once

#include <string_view>

namespace tarvek::inputs {

bool valid_utf8(std::string_view s);

}  // namespace tarvek::inputs
