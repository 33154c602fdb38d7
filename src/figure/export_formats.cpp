/*
 * Turns a figure into the finished bytes of its output files and looks up the writer for a file
 * extension. The raster writers draw at the figure's own pixel size and pass the pixels to an
 * encoder, or copy them out for raw output. PDF, PostScript, EPS and SVG share render_vector,
 * where cairo sends its output in pieces through append into a VectorSink. PGF has its own
 * renderer and can add image files beside the target.
 */
#include "figure/export_formats.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <ctime>
#include <new>
#include <optional>
#include <stdexcept>

#include "figure/cairo_handles.h"
#include "figure/cairo_renderer.h"
#include "figure/document_dates.h"
#include "figure/draw.h"
#include "figure/image_codecs.h"
#include "figure/pgf_renderer.h"
#include "figure/raster.h"
#include "figure/svg_ids.h"
#include "files/source_date.h"
#include "text/ascii_lower.h"

namespace tarvek::figure {

namespace {

namespace fs = std::filesystem;

Raster render_own_size(const Figure& f) { return render_rgba(f, width_px(f), height_px(f)); }

std::vector<OutputFile> write_png(const Figure& f, const fs::path& target) {
  return {{target, encode_png(render_own_size(f), f.dpi)}};
}

std::vector<OutputFile> write_jpeg(const Figure& f, const fs::path& target) {
  return {{target, encode_jpeg(render_own_size(f), f.dpi)}};
}

std::vector<OutputFile> write_tiff(const Figure& f, const fs::path& target) {
  return {{target, encode_tiff(render_own_size(f), f.dpi)}};
}

// The bytes carry no header, so a reader must learn the width and height elsewhere.
std::vector<OutputFile> write_raw(const Figure& f, const fs::path& target) {
  const Raster r = render_own_size(f);
  return {{target, std::string(r.rgba.begin(), r.rgba.end())}};
}

// Cairo's stream surfaces call this from C code: nothing may be thrown
// through it. A failure to grow the buffer is kept and reported as a write
// error, which cairo passes back as the surface's status.
struct VectorSink {
  std::string bytes;
  bool out_of_memory = false;
};

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) noexcept {
  auto* sink = static_cast<VectorSink*>(closure);
  try {
    sink->bytes.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  } catch (...) {
    sink->out_of_memory = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

enum class VectorKind { pdf, svg, ps, eps };

// The surface keeps the address of `sink`, which must therefore outlive it. PS and EPS start from
// the same surface; render_vector tells them apart afterwards.
cairo_surface_t* vector_surface(VectorKind kind, VectorSink& sink, double wpt, double hpt) {
  switch (kind) {
    case VectorKind::pdf: return cairo_pdf_surface_create_for_stream(append, &sink, wpt, hpt);
    case VectorKind::svg: return cairo_svg_surface_create_for_stream(append, &sink, wpt, hpt);
    case VectorKind::ps:
    case VectorKind::eps: return cairo_ps_surface_create_for_stream(append, &sink, wpt, hpt);
  }
  return nullptr;
}

// Never returns. The sink's flag is tested first because cairo knows a failed append only as a
// write error, and may even report success; the flag turns both into bad_alloc.
void throw_status(cairo_status_t status, const VectorSink& sink) {
  if (sink.out_of_memory || status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
  throw std::runtime_error(cairo_status_to_string(status));
}

std::string render_vector(const Figure& f, VectorKind kind) {
  const std::optional<std::time_t> date = files::source_date();
  const int w = width_px(f), h = height_px(f);
  const double scale = 72.0 / f.dpi;  // the surfaces count in points
  VectorSink sink;  // declared first: the surface writes into it until destroyed
  const SurfaceHandle surface = checked_surface(vector_surface(kind, sink, w * scale, h * scale),
                                                "a vector surface");
  if (kind == VectorKind::svg) cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PT);
  // Without a source date the PDF records the time of writing, as cairo does.
  if (kind == VectorKind::pdf && date)
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, pdf_metadata_date(*date).c_str());
  // This has to be settled before anything is drawn on the page.
  if (kind == VectorKind::ps || kind == VectorKind::eps)
    cairo_ps_surface_set_eps(surface.get(), kind == VectorKind::eps);
  {
    const ContextHandle cr = make_context(surface.get());
    // Layout and drawing work in pixels, the surface in points. A 6 inch figure at 100 dpi is 600
    // pixels wide; the scale of 0.72 makes that 432 points, again 6 inches.
    cairo_scale(cr.get(), scale, scale);
    CairoRenderer renderer(cr.get());
    draw_figure(f, compute_layout(f, w, h), renderer);
    // A drawing error stays in the context and need not reach the surface's status, so it is read
    // while the context still exists.
    if (const cairo_status_t drawn = cairo_status(cr.get()); drawn != CAIRO_STATUS_SUCCESS)
      throw_status(drawn, sink);
  }
  // Finishing pushes the remaining output through append. After it the sink's bytes are complete
  // and can be edited and moved out, although the surface handle is still alive.
  cairo_surface_finish(surface.get());
  // The PDF surface can drop a write error on its way out of finish; the sink
  // remembers it.
  const cairo_status_t status = cairo_surface_status(surface.get());
  if (status != CAIRO_STATUS_SUCCESS || sink.out_of_memory) throw_status(status, sink);
  if ((kind == VectorKind::ps || kind == VectorKind::eps) && date) set_ps_creation_date(sink.bytes, *date);
  return std::move(sink.bytes);
}

std::vector<OutputFile> write_pdf(const Figure& f, const fs::path& target) {
  return {{target, render_vector(f, VectorKind::pdf)}};
}

std::vector<OutputFile> write_ps(const Figure& f, const fs::path& target) {
  return {{target, render_vector(f, VectorKind::ps)}};
}

std::vector<OutputFile> write_eps(const Figure& f, const fs::path& target) {
  return {{target, render_vector(f, VectorKind::eps)}};
}

std::vector<OutputFile> write_svg(const Figure& f, const fs::path& target) {
  std::string svg = renumber_svg_ids(render_vector(f, VectorKind::svg));
  // The XML declaration is optional for UTF-8; without it the file opens
  // with its signature "<svg".
  if (svg.rfind("<?xml", 0) == 0) {
    // `end` is at the "?", so end + 2 is just past the ">"; the line breaks after it go too.
    const auto end = svg.find("?>");
    if (end != std::string::npos) svg.erase(0, svg.find_first_not_of("\r\n", end + 2));
  }
  // Embedded images are lattice cells: viewers must not blur them.
  const std::string tag = "<image ";
  // The search resumes inside the inserted text, which holds no further tag, so no image is styled
  // twice. Of the two values a viewer ignores the one it does not know.
  for (auto pos = svg.find(tag); pos != std::string::npos; pos = svg.find(tag, pos + tag.size())) {
    svg.insert(pos + tag.size(), "style=\"image-rendering:pixelated;image-rendering:optimizeSpeed\" ");
  }
  return {{target, std::move(svg)}};
}

// For "plots/roc.pgf" the renderer is given the stem "roc", and its images are placed in "plots".
// The target goes in first, as ExportWriter promises.
std::vector<OutputFile> write_pgf(const Figure& f, const fs::path& target) {
  const int w = width_px(f), h = height_px(f);
  PgfRenderer renderer(w, h, f.dpi, target.stem().string());
  draw_figure(f, compute_layout(f, w, h), renderer);
  std::vector<OutputFile> files;
  files.push_back({target, renderer.finish()});
  for (const auto& img : renderer.images())
    files.push_back({target.parent_path() / img.name, img.bytes});
  return files;
}

}  // namespace

// Built once, on first use, and never changed, so pointers to its entries stay valid. The entries
// are kept in alphabetical order by hand, because supported_extensions lists them as they stand.
// An alias such as "jpg" needs its own entry.
const std::vector<ExportFormat>& export_formats() {
  static const std::vector<ExportFormat> formats = {
      {"eps", "Encapsulated PostScript", write_eps},
      {"jpeg", "JPEG", write_jpeg},
      {"jpg", "JPEG", write_jpeg},
      {"pdf", "PDF", write_pdf},
      {"pgf", "PGF code for LaTeX", write_pgf},
      {"png", "PNG", write_png},
      {"ps", "PostScript", write_ps},
      {"raw", "Raw RGBA bitmap", write_raw},
      {"rgba", "Raw RGBA bitmap", write_raw},
      {"svg", "SVG", write_svg},
      {"tif", "TIFF", write_tiff},
      {"tiff", "TIFF", write_tiff},
  };
  return formats;
}

// "PNG" finds the "png" entry, but ".png" finds nothing, since the dot is not stripped.
const ExportFormat* find_export_format(std::string_view extension) {
  const std::string ext = text::ascii_lower(extension);
  for (const ExportFormat& f : export_formats())
    if (f.extension == ext) return &f;
  return nullptr;
}

std::string supported_extensions() {
  std::string out;
  for (const ExportFormat& f : export_formats()) {
    if (!out.empty()) out += ", ";
    out += f.extension;
  }
  return out;
}

}  // namespace tarvek::figure
