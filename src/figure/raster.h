// Raster: a figure rendered to straight (not premultiplied) RGBA bytes, the screen's path.
// Used by the Tk layer (photo images), the raster export formats and image embedding.
// Guarantees: rgba holds width * height * 4 bytes, row-major from the top-left.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "figure/figure.h"
#include "figure/layout.h"

namespace tarvek::figure {

struct Raster {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// The figure drawn at width_px x height_px with its own dpi (the figure
// follows its canvas); the second form shows other plot-area limits (zoom).
Raster render_rgba(const Figure& figure, int width_px, int height_px);
Raster render_rgba(const Figure& figure, int width_px, int height_px, const ViewLimits& view);
// With a layout the caller keeps anyway (for the pointer readout, say).
Raster render_rgba(const Figure& figure, const Layout& layout);

// The figure drawn into cairo's own pixels, premultiplied native-endian ARGB32
// words, which `use` may read or rewrite before they are freed. For an opaque
// figure they equal straight colours: the screen takes them without a copy.
using Argb32Sink = std::function<void(std::uint32_t* pixels, int width, int height, int stride_px)>;
void render_argb32(const Figure& figure, const Layout& layout, const Argb32Sink& use);
// The same pixels drawn into `pixels`, whose memory is used again where it
// has room; returns the words per row.
int render_argb32_into(const Figure& figure, const Layout& layout, std::vector<std::uint32_t>& pixels);

namespace detail {
// Between raster images and cairo's premultiplied native-endian ARGB32 words.
Raster from_argb32(const std::uint32_t* pixels, int width, int height, int stride_px);
void to_argb32(const Raster& image, std::uint32_t* pixels, int stride_px);
}  // namespace detail

}  // namespace tarvek::figure
