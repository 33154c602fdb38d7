/*
 * Turns cairo's error states into exceptions: a new object goes into its owning handle first and
 * only then has its status read, so a throw still destroys it.
 */
#include "figure/cairo_handles.h"

#include <stdexcept>

namespace tarvek::figure {

SurfaceHandle checked_surface(cairo_surface_t* surface, const std::string& what) {
  // Cairo hands back an inert error object rather than null; it still needs destroying.
  SurfaceHandle handle(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot make " + what + ": " + cairo_status_to_string(status));
  return handle;
}

SurfaceHandle make_image_surface(cairo_format_t format, int width, int height) {
  return checked_surface(cairo_image_surface_create(format, width, height),
                         "an image of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels");
}

ContextHandle make_context(cairo_surface_t* surface) {
  ContextHandle cr(cairo_create(surface));
  // As with surfaces, cairo_create reports failure through an error context, not null, so the
  // status is what tells; cr destroys that context when the throw unwinds.
  const cairo_status_t status = cairo_status(cr.get());
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("cannot start drawing: ") + cairo_status_to_string(status));
  return cr;
}

}  // namespace tarvek::figure
