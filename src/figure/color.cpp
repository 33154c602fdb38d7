/*
 * Parses hex colour text into components of 0..1 and turns components back into 8-bit channels.
 * Both output forms round through the same helper, so a byte read from hex comes back unchanged in
 * straight RGBA.
 */
#include "figure/color.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tarvek::figure {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

}  // namespace

Color Color::from_hex(std::string_view hex) {
  if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#')
    throw std::invalid_argument("not a colour: \"" + std::string(hex) + "\"");
  double parts[4] = {0.0, 0.0, 0.0, 1.0};
  // Seven characters give three pairs and leave alpha at its preset 1; nine give a fourth pair
  // that replaces it.
  for (std::size_t k = 0; k * 2 + 1 < hex.size(); ++k) {
    const int hi = hex_digit(hex[1 + 2 * k]);
    const int lo = hex_digit(hex[2 + 2 * k]);
    if (hi < 0 || lo < 0) throw std::invalid_argument("not a colour: \"" + std::string(hex) + "\"");
    parts[k] = (hi * 16 + lo) / 255.0;
  }
  return Color{parts[0], parts[1], parts[2], parts[3]};
}

std::uint32_t Color::premultiplied_argb() const {
  const double alpha = std::clamp(a, 0.0, 1.0);
  // Colour is scaled by the clamped alpha before rounding: "#FF000080" gives 0x80800000.
  return std::uint32_t{to_byte(alpha)} << 24 | std::uint32_t{to_byte(r * alpha)} << 16 |
         std::uint32_t{to_byte(g * alpha)} << 8 | std::uint32_t{to_byte(b * alpha)};
}

void Color::put_rgba(std::uint8_t* px) const {
  px[0] = to_byte(r);
  px[1] = to_byte(g);
  px[2] = to_byte(b);
  px[3] = to_byte(a);
}

}  // namespace tarvek::figure
