/*
 * Measures one-line texts with pango, shortens them to a given width and builds the layouts that
 * draw them. Measuring and drawing share the same context options and the same way of filling a
 * layout, which is what makes a measured width hold for the drawn text. Shortening first makes the
 * text valid UTF-8, then lists the places where it may be cut, and bisects over these, measuring a
 * candidate at each step.
 */
#include "figure/text_metrics.h"

#include <pango/pangocairo.h>

#include <memory>
#include <vector>

namespace tarvek::figure {

namespace {

// Same options for measuring and drawing: unhinted metrics and unrounded
// glyph positions, so a width measured once fits the text drawn at any scale.
void configure(PangoContext* ctx) {
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
  // The context keeps its own copy of the options, so they can be destroyed right after.
  pango_cairo_context_set_font_options(ctx, opts);
  cairo_font_options_destroy(opts);
  pango_context_set_round_glyph_positions(ctx, FALSE);
}

void fill_layout(PangoLayout* layout, const std::string& family, double size_px,
                 const std::string& text) {
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, family.c_str());
  // An absolute size is in device units, so no dpi setting scales it; pango counts in 1/1024 of a
  // unit, so 12 px is passed as 12288.
  pango_font_description_set_absolute_size(desc, size_px * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
}

struct ContextDeleter {
  void operator()(PangoContext* c) const { g_object_unref(c); }
};

PangoContext* measuring_context() {
  // Font maps are per thread in pango-cairo; so is this context.
  thread_local std::unique_ptr<PangoContext, ContextDeleter> ctx = [] {
    // The new context belongs to the caller and is released when the thread ends; the default font
    // map belongs to pango and must not be unreferenced.
    PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    configure(c);
    return std::unique_ptr<PangoContext, ContextDeleter>(c);
  }();
  return ctx.get();
}

}  // namespace

TextExtent measure_text(const std::string& family, double size_px, const std::string& text) {
  PangoLayout* layout = pango_layout_new(measuring_context());
  fill_layout(layout, family, size_px, text);
  PangoRectangle logical;
  // The logical rectangle counts the advance of spaces too, which the ink rectangle, not asked for
  // here, would leave out.
  pango_layout_get_extents(layout, nullptr, &logical);
  TextExtent e;
  e.width = static_cast<double>(logical.width) / PANGO_SCALE;
  e.height = static_cast<double>(logical.height) / PANGO_SCALE;
  e.baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
  g_object_unref(layout);
  return e;
}

namespace {

// Byte offsets at which valid UTF-8 `text` may be cut: the cursor positions
// of its grapheme clusters, 0 and text.size() included.
std::vector<std::size_t> cut_positions(const std::string& text) {
  const glong chars = g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
  // Pango fills one entry per character plus one for the end of the text, so empty text still has
  // one entry and one cut, 0.
  std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(chars) + 1);
  pango_get_log_attrs(text.c_str(), static_cast<int>(text.size()), -1, pango_language_get_default(),
                      attrs.data(), static_cast<int>(attrs.size()));
  std::vector<std::size_t> cuts;
  const char* p = text.c_str();
  // `p` walks the characters in step with `k`. For "e", a combining acute and "x" the characters
  // start at bytes 0, 1 and 3, and the cuts are 0, 3 and 4.
  for (std::size_t k = 0; k < attrs.size(); ++k) {
    if (attrs[k].is_cursor_position || k == 0 || k + 1 == attrs.size())
      cuts.push_back(static_cast<std::size_t>(p - text.c_str()));
    if (k + 1 < attrs.size()) p = g_utf8_next_char(p);
  }
  return cuts;
}

std::string valid_utf8(const std::string& text) {
  // With an explicit length a NUL byte inside the text also counts as invalid.
  if (g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) return text;
  gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

}  // namespace

std::string elide_end(const std::string& family, double size_px, const std::string& text, double room) {
  static const std::string ellipsis = "…";
  const std::string valid = valid_utf8(text);
  const std::vector<std::size_t> cuts = cut_positions(valid);
  auto candidate = [&](std::size_t k) {
    std::string s = valid.substr(0, cuts[k]);
    // Steps back by whole characters, since white space can take several bytes in UTF-8.
    while (!s.empty()) {
      const char* last = g_utf8_find_prev_char(s.c_str(), s.c_str() + s.size());
      if (last == nullptr || !g_unichar_isspace(g_utf8_get_char(last))) break;
      s.erase(static_cast<std::size_t>(last - s.c_str()));
    }
    return s + ellipsis;
  };
  auto fits = [&](const std::string& s) { return measure_text(family, size_px, s).width <= room; };
  // cuts[0] is 0, so candidate(0) is the mark alone; this test makes the bisection's lower bound
  // true from the start.
  if (!fits(ellipsis)) return {};
  // Widths grow with the start kept: bisect for the most that fits.
  std::size_t fitting = 0, too_long = cuts.size();
  // `fitting` is a cut known to fit, `too_long` one that does not, or the end of the list. With 9
  // cuts of which 5 is the last to fit, it tries 4, 6 and 5.
  while (too_long - fitting > 1) {
    const std::size_t mid = fitting + (too_long - fitting) / 2;
    if (fits(candidate(mid)))
      fitting = mid;
    else
      too_long = mid;
  }
  return candidate(fitting);
}

namespace detail {

PangoLayout* make_cairo_layout(cairo_t* cr, const std::string& family, double size_px,
                               const std::string& text) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  configure(pango_layout_get_context(layout));
  // The layout must be told that its context's options changed, or it could keep results made
  // under the old ones.
  pango_layout_context_changed(layout);
  fill_layout(layout, family, size_px, text);
  return layout;
}

}  // namespace detail

}  // namespace tarvek::figure
