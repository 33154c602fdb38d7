/*
 * Turns drawing calls into the text of one pgfpicture, appended to out_ in call order. The
 * constructor opens the picture, each drawing call wraps its output in a pgfscope so that colour,
 * opacity and dashes end with it, and finish closes the picture and gives the text away. Clip
 * scopes stay open across calls and nest, counted by depth_, while images are encoded to PNG, held
 * in images_ and only named in the text.
 */
#include "figure/pgf_renderer.h"

#include <cmath>
#include <charconv>

#include "figure/image_codecs.h"

namespace tarvek::figure {

namespace {

// Six decimals with a decimal point whatever LC_NUMERIC says: a decimal
// comma would split the numbers of a colour ({rgb}{r,g,b}) and of pgf's maths.
std::string num(double v) {
  // The largest double has 309 digits before the point; with sign, point and six decimals that is
  // 317 characters, so res.ec needs no test.
  char buf[400];  // fixed notation of the largest double fits
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  return std::string(buf, res.ptr);
}

}  // namespace

std::string latex_escape(const std::string& text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    // Subscript digits (U+2080..U+2089, as in "F₁") need no Unicode engine this way.
    if (static_cast<unsigned char>(c) == 0xE2 && k + 2 < text.size() &&
        static_cast<unsigned char>(text[k + 1]) == 0x82 &&
        static_cast<unsigned char>(text[k + 2]) >= 0x80 &&
        static_cast<unsigned char>(text[k + 2]) <= 0x89) {
      // U+2081 is the bytes E2 82 81, and 0x81 - 0x80 gives the digit 1; k += 2 and the loop's ++k
      // together pass all three bytes.
      out += "\\textsubscript{";
      out += static_cast<char>('0' + (static_cast<unsigned char>(text[k + 2]) - 0x80));
      out += "}";
      k += 2;
      continue;
    }
    switch (c) {
      // The loop reads only the input, so added backslashes are not escaped again; the empty
      // braces end the command's name before a following letter.
      case '\\': out += "\\textbackslash{}"; break;
      case '{': out += "\\{"; break;
      case '}': out += "\\}"; break;
      case '%': out += "\\%"; break;
      case '$': out += "\\$"; break;
      case '&': out += "\\&"; break;
      case '#': out += "\\#"; break;
      case '_': out += "\\_"; break;
      case '^': out += "\\^{}"; break;
      case '~': out += "\\textasciitilde{}"; break;
      // Runs of spaces are part of some labels; TeX would merge them.
      case ' ': out += "\\ "; break;
      default: out += c;
    }
  }
  return out;
}

PgfRenderer::PgfRenderer(int width_px, int height_px, double dpi, std::string image_stem)
    : width_px_(width_px), height_px_(height_px), dpi_(dpi), stem_(std::move(image_stem)) {
  out_ += "\\begin{pgfpicture}\n";
  out_ += "% Needs \\usepackage{pgf} (or tikz); text in UTF-8 wants a Unicode engine.\n";
  out_ += "\\pgfpathrectangle{\\pgfpointorigin}{\\pgfqpoint{" + num(width_px_ / dpi_) + "in}{" +
          num(height_px_ / dpi_) + "in}}\n";
  out_ += "\\pgfusepath{use as bounding box, clip}\n";
  out_ += "\\pgfsetbuttcap\n\\pgfsetroundjoin\n";
}

std::string PgfRenderer::length(double px) const { return num(px / dpi_) + "in"; }

std::string PgfRenderer::point(Point p) const {
  // Device y grows downwards and pgf's upwards, hence the flip: at height 400 and 100 dpi, y = 100
  // becomes 3in.
  return "\\pgfqpoint{" + length(p.x) + "}{" + length(height_px_ - p.y) + "}";
}

// Alpha has no place in an rgb colour, so fill and stroke write it separately as an opacity.
void PgfRenderer::color(const char* name, const Color& c) {
  out_ += std::string("\\definecolor{") + name + "}{rgb}{" + num(c.r) + "," + num(c.g) + "," +
          num(c.b) + "}\n";
}

void PgfRenderer::trace(const Path& path) {
  for (const Path::Element& e : path.elements()) {
    switch (e.op) {
      case Path::Op::move: out_ += "\\pgfpathmoveto{" + point(e.p) + "}\n"; break;
      case Path::Op::line: out_ += "\\pgfpathlineto{" + point(e.p) + "}\n"; break;
      case Path::Op::close: out_ += "\\pgfpathclose\n"; break;
      case Path::Op::circle:
        out_ += "\\pgfpathcircle{" + point(e.p) + "}{" + length(e.r) + "}\n";
        break;
    }
  }
}

void PgfRenderer::fill(const Path& path, const Color& c) {
  out_ += "\\begin{pgfscope}\n";
  color("tvfill", c);
  out_ += "\\pgfsetfillcolor{tvfill}\n";
  if (c.a < 1.0) out_ += "\\pgfsetfillopacity{" + num(c.a) + "}\n";
  trace(path);
  out_ += "\\pgfusepath{fill}\n\\end{pgfscope}\n";
}

void PgfRenderer::stroke(const Path& path, const Pen& pen) {
  out_ += "\\begin{pgfscope}\n";
  color("tvstroke", pen.color);
  out_ += "\\pgfsetstrokecolor{tvstroke}\n";
  if (pen.color.a < 1.0) out_ += "\\pgfsetstrokeopacity{" + num(pen.color.a) + "}\n";
  out_ += "\\pgfsetlinewidth{" + length(pen.width_px) + "}\n";
  // Each length gets its own braces inside the list, with phase 0in; an empty list leaves the line
  // solid.
  if (!pen.dashes_px.empty()) {
    out_ += "\\pgfsetdash{";
    for (double d : pen.dashes_px) out_ += "{" + length(d) + "}";
    out_ += "}{0in}\n";
  }
  trace(path);
  out_ += "\\pgfusepath{stroke}\n\\end{pgfscope}\n";
}

void PgfRenderer::text(const TextRun& run) {
  if (run.text.empty()) return;
  out_ += "\\begin{pgfscope}\n";
  color("tvtext", run.color);
  // 16 px at 96 dpi gives size 12, with 14.4 between baselines.
  const double size_pt = run.size_px * 72.0 / dpi_;
  out_ += "\\pgftext[left,base,at=" + point(run.origin);
  if (run.angle_deg != 0.0) out_ += ",rotate=" + num(run.angle_deg);
  out_ += "]{\\color{tvtext}\\sffamily\\fontsize{" + num(size_pt) + "}{" + num(size_pt * 1.2) +
          "}\\selectfont " + latex_escape(run.text) + "}\n";
  out_ += "\\end{pgfscope}\n";
}

void PgfRenderer::image(const Raster& img, const Rect& dest, bool smooth) {
  if (img.width <= 0 || img.height <= 0 || dest.w <= 0 || dest.h <= 0) return;
  // Numbered by the images kept so far, so the first ends in -img0.png and a skipped image uses up
  // no number.
  const std::string name = stem_ + "-img" + std::to_string(images_.size()) + ".png";
  images_.push_back({name, encode_png(img, dpi_)});
  out_ += "\\begin{pgfscope}\n";
  out_ += "\\pgftext[left,bottom,at=" + point({dest.x, dest.bottom()}) + "]{\\pgfimage[interpolate=" +
          (smooth ? "true" : "false") + ",width=" + length(dest.w) + ",height=" + length(dest.h) +
          "]{" + name + "}}\n";
  out_ += "\\end{pgfscope}\n";
}

void PgfRenderer::push_clip(const Path& path) {
  out_ += "\\begin{pgfscope}\n";
  trace(path);
  out_ += "\\pgfusepath{clip}\n";
  ++depth_;
}

void PgfRenderer::pop_clip() {
  // A pop without a push must write nothing, or its scope end would have no matching begin.
  if (depth_ == 0) return;
  out_ += "\\end{pgfscope}\n";
  --depth_;
}

// Closes clips still open, since their scopes must end before the picture does. The text is moved
// out of out_, so this has to be the last call.
std::string PgfRenderer::finish() {
  while (depth_ > 0) pop_clip();
  out_ += "\\end{pgfpicture}\n";
  return std::move(out_);
}

}  // namespace tarvek::figure
