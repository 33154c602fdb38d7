/*
 * Draws colours, text and arrows straight onto the caller's cairo context. Nothing is saved or
 * restored, so a colour or line width set here still holds after the call.
 */
#include "paint.h"

#include <pango/pangocairo.h>

#include <cmath>

namespace tarvek::tools {

void set_rgb(cairo_t* cr, unsigned hex) {
  cairo_set_source_rgb(cr, ((hex >> 16) & 255) / 255.0, ((hex >> 8) & 255) / 255.0, (hex & 255) / 255.0);
}

void draw_text(cairo_t* cr, double x, double y, const std::string& markup, const TextStyle& style) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font =
      pango_font_description_from_string(("DejaVu Sans " + std::to_string(style.size)).c_str());
  if (style.bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, font);
  if (style.wrap_width > 0) {
    pango_layout_set_width(layout, style.wrap_width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  }
  pango_layout_set_markup(layout, markup.c_str(), -1);
  set_rgb(cr, style.colour);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  // The move and the layout leave a current point behind; a caller's next cairo_line_to would
  // otherwise start a line from the text.
  cairo_new_path(cr);
  pango_font_description_free(font);
  g_object_unref(layout);
}

void draw_arrow(cairo_t* cr, double x0, double y0, double x1, double y1) {
  set_rgb(cr, 0x333333);
  cairo_set_line_width(cr, 1.2);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  // The head's back corners lie 8 units from the tip, 0.4 radians either side of the shaft. An
  // arrow from (0, 0) to (10, 0) has them near (2.6, 3.1) and (2.6, -3.1).
  const double a = std::atan2(y1 - y0, x1 - x0);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x1 - 8 * std::cos(a - 0.4), y1 - 8 * std::sin(a - 0.4));
  cairo_line_to(cr, x1 - 8 * std::cos(a + 0.4), y1 - 8 * std::sin(a + 0.4));
  cairo_close_path(cr);
  cairo_fill(cr);
}

}  // namespace tarvek::tools
