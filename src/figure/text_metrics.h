// Text metrics: the size of a one-line text in a font family at a pixel size, through pango.
// Used by the layout (once per size) and by the cairo backend to draw what was measured.
// Guarantees: metrics are unhinted, so they hold at every resolution and on every backend.
#pragma once

#include <string>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace tarvek::figure {

struct TextExtent {
  double width = 0.0;     // logical advance, pixels
  double height = 0.0;    // logical line height, pixels
  double baseline = 0.0;  // from the top of the line to its baseline, pixels
};

TextExtent measure_text(const std::string& family, double size_px, const std::string& text);

// The longest start of `text` that, with "…" after it, is at most `room` pixels
// wide, cut where a reader sees a character end (never inside a UTF-8 sequence
// nor between a letter and its accent) and without the white space before the
// mark; "" when not even "…" fits. Bytes that are not UTF-8 become U+FFFD.
std::string elide_end(const std::string& family, double size_px, const std::string& text, double room);

namespace detail {
// A pango layout for `cr` with the measuring settings; the caller unrefs it.
PangoLayout* make_cairo_layout(cairo_t* cr, const std::string& family, double size_px,
                               const std::string& text);
}  // namespace detail

}  // namespace tarvek::figure
