/*
 * Draws a figure through cairo and hands out its pixels, as premultiplied words or as straight
 * RGBA bytes. The forms taking a size work out a layout and end in the form taking one, which
 * draws on a temporary surface and converts the words while it still lives. Both ARGB32 entry
 * points check the size and share one drawing helper; they differ in who owns the memory, the
 * surface or the caller's vector.
 */
#include "figure/raster.h"

#include <cairo.h>

#include <stdexcept>
#include <string>

#include "figure/cairo_handles.h"
#include "figure/cairo_renderer.h"
#include "figure/draw.h"

namespace tarvek::figure {

Raster render_rgba(const Figure& figure, int width_px, int height_px) {
  return render_rgba(figure, width_px, height_px, {figure.plot.x.limits, figure.plot.y.limits});
}

Raster render_rgba(const Figure& figure, int width_px, int height_px, const ViewLimits& view) {
  if (width_px <= 0 || height_px <= 0)
    throw std::invalid_argument("a figure needs a positive pixel size");
  return render_rgba(figure, compute_layout(figure, width_px, height_px, view));
}

namespace {

void check_size(const Layout& layout) {
  if (layout.width_px <= 0 || layout.height_px <= 0) throw std::invalid_argument("a figure needs a positive pixel size");
}

// Draws the figure onto a cleared ARGB32 image surface.
void draw_onto(cairo_surface_t* surface, const Figure& figure, const Layout& layout) {
  {
    // The context lives only inside this block, so it is released before the surface is flushed.
    const ContextHandle cr = make_context(surface);
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GRAY);
    CairoRenderer renderer(cr.get());
    draw_figure(figure, layout, renderer);
    // A context that ran out of memory stops drawing and says so only here.
    if (const cairo_status_t status = cairo_status(cr.get()); status != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error(std::string("drawing the figure failed: ") + cairo_status_to_string(status));
  }
  // Cairo may hold back pending drawing, so its pixel memory is to be read directly only after a
  // flush.
  cairo_surface_flush(surface);
}

}  // namespace

void render_argb32(const Figure& figure, const Layout& layout, const Argb32Sink& use) {
  check_size(layout);
  // The handles free the surface and context also when drawing throws.
  const SurfaceHandle surface = make_image_surface(CAIRO_FORMAT_ARGB32, layout.width_px, layout.height_px);
  draw_onto(surface.get(), figure, layout);
  // The words belong to the surface, which is freed on return, so a sink must not keep the
  // pointer. Cairo gives the stride in bytes, hence the division into words.
  use(reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface.get())), layout.width_px,
      layout.height_px, cairo_image_surface_get_stride(surface.get()) / 4);
}

int render_argb32_into(const Figure& figure, const Layout& layout, std::vector<std::uint32_t>& pixels) {
  check_size(layout);
  // Cairo answers -1 for a width it cannot handle, so this is tested before the stride sizes the
  // buffer.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, layout.width_px);
  if (stride <= 0) throw std::invalid_argument("a figure too wide to draw");
  const int stride_px = stride / 4;
  // Cleared as a new surface would be; memory already held is used again.
  pixels.assign(static_cast<std::size_t>(stride_px) * static_cast<std::size_t>(layout.height_px), 0u);
  // The surface borrows the vector's memory, so the vector must not be resized until the surface
  // is gone at return.
  const SurfaceHandle surface = checked_surface(
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32,
                                          layout.width_px, layout.height_px, stride),
      "an image of " + std::to_string(layout.width_px) + " x " + std::to_string(layout.height_px) + " pixels");
  draw_onto(surface.get(), figure, layout);
  return stride_px;
}

Raster render_rgba(const Figure& figure, const Layout& layout) {
  Raster out;
  render_argb32(figure, layout, [&out](std::uint32_t* pixels, int width, int height, int stride_px) {
    out = detail::from_argb32(pixels, width, height, stride_px);
  });
  return out;
}

namespace detail {

Raster from_argb32(const std::uint32_t* pixels, int width, int height, int stride_px) {
  Raster out{width, height,
             std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)};
  std::uint8_t* dst = out.rgba.data();
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_px);
    for (int x = 0; x < width; ++x, dst += 4) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // Undoes the premultiplication, rounding to nearest: a stored 64 at alpha 128 gives (16320 +
      // 64) / 128 = 128. Alpha 0 would divide by zero, and alpha 255 needs no change. A channel
      // must not exceed its alpha, or the result passes 255 and is cut to a byte.
      if (a != 255 && a != 0) {
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      dst[0] = static_cast<std::uint8_t>(r);
      dst[1] = static_cast<std::uint8_t>(g);
      dst[2] = static_cast<std::uint8_t>(b);
      dst[3] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

void to_argb32(const Raster& image, std::uint32_t* pixels, int stride_px) {
  const std::uint8_t* src = image.rgba.data();
  for (int y = 0; y < image.height; ++y) {
    std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_px);
    for (int x = 0; x < image.width; ++x, src += 4) {
      const std::uint32_t a = src[3];
      // Premultiplies, with 127 added to round to nearest: 200 at alpha 128 gives 25727 / 255 =
      // 100.
      const std::uint32_t r = (src[0] * a + 127) / 255, g = (src[1] * a + 127) / 255,
                          b = (src[2] * a + 127) / 255;
      row[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
}

}  // namespace detail

}  // namespace tarvek::figure
