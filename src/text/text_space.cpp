/*
 * Recognises white space by matching UTF-8 byte sequences directly, without decoding code points.
 * space_at looks forward and space_before backward through the same byte tests, and trim_space
 * repeats them from each end until they return 0.
 */
#include "text/text_space.h"

namespace tarvek::text {

namespace {

// The range from tab to carriage return is 0x09 to 0x0D, so it also takes in line feed, vertical
// tab and form feed.
bool ascii_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The non-ASCII White_Space characters are U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool two_byte_space(unsigned char a, unsigned char b) { return a == 0xC2 && (b == 0x85 || b == 0xA0); }

bool three_byte_space(unsigned char a, unsigned char b, unsigned char c) {
  if (a == 0xE1) return b == 0x9A && c == 0x80;
  // E2 80 80 to E2 80 8A are U+2000 to U+200A; the last bytes A8, A9 and AF give U+2028, U+2029
  // and U+202F.
  if (a == 0xE2 && b == 0x80) return c <= 0x8A ? c >= 0x80 : (c == 0xA8 || c == 0xA9 || c == 0xAF);
  if (a == 0xE2) return b == 0x81 && c == 0x9F;
  if (a == 0xE3) return b == 0x80 && c == 0x80;
  return false;
}

unsigned char at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

}  // namespace

// Needs i < s.size(). A sequence cut off by the end of `s` counts as no space.
std::size_t space_at(std::string_view s, std::size_t i) {
  const unsigned char c = at(s, i);
  if (c < 0x80) return ascii_space(c) ? 1 : 0;
  if (i + 1 < s.size() && two_byte_space(c, at(s, i + 1))) return 2;
  if (i + 2 < s.size() && three_byte_space(c, at(s, i + 1), at(s, i + 2))) return 3;
  return 0;
}

std::size_t space_before(std::string_view s, std::size_t end) {
  if (end == 0) return 0;
  const unsigned char c = at(s, end - 1);
  if (c < 0x80) return ascii_space(c) ? 1 : 0;
  // C2 is never a continuation byte, so this pair cannot be the tail of a longer character.
  if (end >= 2 && two_byte_space(at(s, end - 2), c)) return 2;
  if (end >= 3 && three_byte_space(at(s, end - 3), at(s, end - 2), c)) return 3;
  return 0;
}

std::string_view trim_space(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    const std::size_t n = space_at(s, begin);
    if (n == 0) break;
    begin += n;
  }
  std::size_t end = s.size();
  // Stopping at `begin` makes a text of nothing but white space come out empty.
  while (end > begin) {
    const std::size_t n = space_before(s, end);
    if (n == 0) break;
    end -= n;
  }
  return s.substr(begin, end - begin);
}

}  // namespace tarvek::text
