// Colour: a straight (not premultiplied) RGBA colour with components 0..1.
// Used by the figure model, the colour ramp and every renderer backend.
// Guarantees: from_hex accepts exactly "#RRGGBB" or "#RRGGBBAA" and throws otherwise.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarvek::figure {

struct Color {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double a = 1.0;

  friend bool operator==(const Color&, const Color&) = default;

  // "#00CC00" or "#00CC0080"; throws std::invalid_argument on anything else.
  static Color from_hex(std::string_view hex);

  // Premultiplied ARGB in one native-endian word, the pixel layout of the
  // raster backend; components rounded to the nearest 8-bit step.
  std::uint32_t premultiplied_argb() const;

  // Straight RGBA bytes into px[0..3], each component clamped to 0..1 and
  // rounded to the nearest 8-bit step: a pixel of a Raster.
  void put_rgba(std::uint8_t* px) const;
};

// The CSS colour keywords the figures use.
namespace colors {
inline constexpr Color black{0.0, 0.0, 0.0, 1.0};
inline constexpr Color white{1.0, 1.0, 1.0, 1.0};
inline constexpr Color red{1.0, 0.0, 0.0, 1.0};
inline constexpr Color green{0.0, 128.0 / 255.0, 0.0, 1.0};
inline constexpr Color blue{0.0, 0.0, 1.0, 1.0};
inline constexpr Color purple{128.0 / 255.0, 0.0, 128.0 / 255.0, 1.0};
inline constexpr Color grey{128.0 / 255.0, 128.0 / 255.0, 128.0 / 255.0, 1.0};
inline constexpr Color lightgrey{211.0 / 255.0, 211.0 / 255.0, 211.0 / 255.0, 1.0};
inline constexpr Color transparent{0.0, 0.0, 0.0, 0.0};
}  // namespace colors

}  // namespace tarvek::figure
