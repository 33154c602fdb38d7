// PNG files of the generator: a picture drawn with cairo and written to disk, every step checked.
// Used by each picture the generator draws with cairo.
// Guarantees: the file appears whole or not at all (written under a temporary name, then renamed);
// any failure throws std::runtime_error naming the file and the reason; surface and context are
// freed on every path.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <string>

#include "figure/cairo_handles.h"

namespace tarvek::tools {

// Throws, naming `path`, when drawing left `cr` in an error state.
void check_drawn(cairo_t* cr, const std::filesystem::path& path);

void write_png(cairo_surface_t* surface, const std::filesystem::path& path);

// `bytes` as the whole content of `path`, by the same temporary-then-rename route.
void write_whole_file(const std::filesystem::path& path, const std::string& bytes);

// A width x height picture painted by draw(cr) on a fresh (transparent or
// black) surface, written to `path`.
template <class Draw>
void make_png(const std::filesystem::path& path, cairo_format_t format, int width, int height, Draw&& draw) {
  const figure::SurfaceHandle surface = figure::make_image_surface(format, width, height);
  {
    const figure::ContextHandle cr = figure::make_context(surface.get());
    draw(cr.get());
    check_drawn(cr.get(), path);
  }
  write_png(surface.get(), path);
}

}  // namespace tarvek::tools
