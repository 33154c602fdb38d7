#include "text/utf8.h"

namespace tarvek::text {

std::size_t character_start(std::string_view s, std::size_t i) {
  while (i > 0 && continuation_byte(s[i])) --i;
  return i;
}

}  // namespace tarvek::text
