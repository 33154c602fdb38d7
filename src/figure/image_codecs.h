// Image codecs: raster images to and from file bytes (PNG, JPEG, TIFF).
// Used by the raster export formats, the PGF backend's image files and the golden-image tests.
// Guarantees: encoders record the dpi; JPEG, which has no alpha, is composited over white; failures
// throw std::runtime_error with the library's reason and never abort the process; no exception
// crosses the C libraries' callbacks.
#pragma once

#include <string>

#include "figure/raster.h"

namespace tarvek::figure {

std::string encode_png(const Raster& image, double dpi);
std::string encode_jpeg(const Raster& image, double dpi, int quality = 95);
std::string encode_tiff(const Raster& image, double dpi);

// 8-bit RGBA of any PNG (palette, grey and 16-bit ones converted).
Raster decode_png(const std::string& bytes);

}  // namespace tarvek::figure
