// PGF renderer: writes a figure as LaTeX pgf commands, with raster parts as PNG files beside it.
// Used by the ".pgf" export format.
// Guarantees: the text starts with \begin{pgfpicture}; every image is named "<stem>-img<k>.png" and
// included by that name from the folder of the .pgf; lines and texts stay vectors.
#pragma once

#include <string>
#include <vector>

#include "figure/renderer.h"

namespace tarvek::figure {

class PgfRenderer final : public Renderer {
 public:
  struct ImageFile {
    std::string name;   // file name only, beside the .pgf
    std::string bytes;  // PNG
  };

  // A picture of width_px x height_px device pixels at `dpi`; images get
  // names from `image_stem`.
  PgfRenderer(int width_px, int height_px, double dpi, std::string image_stem);

  void fill(const Path& path, const Color& color) override;
  void stroke(const Path& path, const Pen& pen) override;
  void text(const TextRun& run) override;
  void image(const Raster& image, const Rect& dest, bool smooth) override;
  void push_clip(const Path& path) override;
  void pop_clip() override;

  // Closes the picture; the renderer is spent afterwards.
  std::string finish();
  const std::vector<ImageFile>& images() const { return images_; }

 private:
  std::string point(Point p) const;
  std::string length(double px) const;
  void trace(const Path& path);
  void color(const char* name, const Color& c);

  double width_px_, height_px_, dpi_;
  std::string stem_;
  std::string out_;
  std::vector<ImageFile> images_;
  int depth_ = 0;
};

// Text with TeX's special characters escaped, for use in pgf or LaTeX.
std::string latex_escape(const std::string& text);

}  // namespace tarvek::figure
