// Cairo handles: owning pointers for cairo surfaces and contexts, and checked ways to make them.
// Used by every place that creates a cairo surface (raster, vector export, image embedding) and by
// the resources generator.
// Guarantees: a handle destroys its object on every path out, exceptions included; the make_
// functions never return an object in an error state (they throw std::runtime_error instead).
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

namespace tarvek::figure {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

using SurfaceHandle = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextHandle = std::unique_ptr<cairo_t, ContextDeleter>;

// Takes ownership of `surface` and throws, naming `what`, when cairo could not make it.
SurfaceHandle checked_surface(cairo_surface_t* surface, const std::string& what);

// An image surface of width x height pixels; throws when the size is invalid or memory is short.
SurfaceHandle make_image_surface(cairo_format_t format, int width, int height);

// A context drawing on `surface`; throws when cairo could not make one.
ContextHandle make_context(cairo_surface_t* surface);

}  // namespace tarvek::figure
