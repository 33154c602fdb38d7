#include "figure/text_metrics.h"

#include <pango/pangocairo.h>

#include <memory>

namespace tarvek::figure {

namespace {

// Same options for measuring and drawing: unhinted metrics and unrounded
// glyph positions, so a width measured once fits the text drawn at any scale.
void configure(PangoContext* ctx) {
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(ctx, opts);
  cairo_font_options_destroy(opts);
  pango_context_set_round_glyph_positions(ctx, FALSE);
}

void fill_layout(PangoLayout* layout, const std::string& family, double size_px,
                 const std::string& text) {
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, family.c_str());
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
  pango_layout_get_extents(layout, nullptr, &logical);
  TextExtent e;
  e.width = static_cast<double>(logical.width) / PANGO_SCALE;
  e.height = static_cast<double>(logical.height) / PANGO_SCALE;
  e.baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
  g_object_unref(layout);
  return e;
}

namespace detail {

PangoLayout* make_cairo_layout(cairo_t* cr, const std::string& family, double size_px,
                               const std::string& text) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  configure(pango_layout_get_context(layout));
  pango_layout_context_changed(layout);
  fill_layout(layout, family, size_px, text);
  return layout;
}

}  // namespace detail

}  // namespace tarvek::figure
