#include "figure/export_formats.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "figure/cairo_renderer.h"
#include "figure/draw.h"
#include "figure/image_codecs.h"
#include "figure/pgf_renderer.h"
#include "figure/raster.h"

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

std::vector<OutputFile> write_raw(const Figure& f, const fs::path& target) {
  const Raster r = render_own_size(f);
  return {{target, std::string(r.rgba.begin(), r.rgba.end())}};
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

enum class VectorKind { pdf, svg, ps, eps };

std::string render_vector(const Figure& f, VectorKind kind) {
  const int w = width_px(f), h = height_px(f);
  const double scale = 72.0 / f.dpi;  // the surfaces count in points
  const double wpt = w * scale, hpt = h * scale;
  std::string bytes;
  cairo_surface_t* surface = nullptr;
  switch (kind) {
    case VectorKind::pdf:
      surface = cairo_pdf_surface_create_for_stream(append, &bytes, wpt, hpt);
      break;
    case VectorKind::svg:
      surface = cairo_svg_surface_create_for_stream(append, &bytes, wpt, hpt);
      if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PT);
      break;
    case VectorKind::ps:
    case VectorKind::eps:
      surface = cairo_ps_surface_create_for_stream(append, &bytes, wpt, hpt);
      if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        cairo_ps_surface_set_eps(surface, kind == VectorKind::eps);
      break;
  }
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    const std::string why = cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    throw std::runtime_error(why);
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  {
    CairoRenderer renderer(cr);
    draw_figure(f, compute_layout(f, w, h), renderer);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(status));
  return bytes;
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
  std::string svg = render_vector(f, VectorKind::svg);
  // The XML declaration is optional for UTF-8; without it the file opens
  // with its signature "<svg".
  if (svg.rfind("<?xml", 0) == 0) {
    const auto end = svg.find("?>");
    if (end != std::string::npos) svg.erase(0, svg.find_first_not_of("\r\n", end + 2));
  }
  // Embedded images are lattice cells: viewers must not blur them.
  const std::string tag = "<image ";
  for (auto pos = svg.find(tag); pos != std::string::npos; pos = svg.find(tag, pos + tag.size())) {
    svg.insert(pos + tag.size(), "style=\"image-rendering:pixelated;image-rendering:optimizeSpeed\" ");
  }
  return {{target, std::move(svg)}};
}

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

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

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

const ExportFormat* find_export_format(std::string_view extension) {
  const std::string ext = lower(extension);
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
