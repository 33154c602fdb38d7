/*
 * Works on UTF-8 by byte patterns: character_start walks back over continuation bytes, and
 * valid_utf8 moves forward a whole character at a time, the lead byte fixing its length and the
 * range of its second byte.
 */
#include "text/utf8.h"

namespace tarvek::text {

std::size_t character_start(std::string_view s, std::size_t i) {
  while (i > 0 && continuation_byte(s[i])) --i;
  return i;
}

bool valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      // E0 followed by less than A0 would be overlong; ED followed by A0 or more would be a
      // surrogate, from U+D800 on.
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      // F0 90 starts at U+10000, and F4 8F ends at U+10FFFF.
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // The difference includes the lead byte, so a three-byte character (extra 2) needs at least 3
    // bytes left.
    if (end - p <= extra) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (int k = 2; k <= extra; ++k)
      if (p[k] < 0x80 || p[k] > 0xBF) return false;
    p += extra + 1;
  }
  return true;
}

}  // namespace tarvek::text
