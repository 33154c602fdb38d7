#include "plots/figure_view.h"

#include <charconv>
#include <chrono>
#include <future>
#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/widgets.h"
#include "figure/raster.h"
#include "plots/figure_toolbar.h"
#include "plots/zoom_drag.h"
#include "tk/photo.h"
#include "tk/pixel_image.h"

namespace tarvek::plots {
namespace {

// The figure is drawn 6 inches high at 100 dpi, as wide as the page.
constexpr int canvas_height = 600;

// How often the window is kept drawn while the figures are drawn.
constexpr auto waiting_interval = std::chrono::milliseconds(25);

int to_int(const std::string& text) {
  int v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

void set_readout(app::App& app, app::FigurePage& v, const std::string& text) {
  app.tk.call({v.readout_label, "configure", "-text", text});
}

// A burst of <Configure> events schedules one render, once Tk is idle.
void schedule_render(app::App& app, int index) {
  app::FigurePage& v = app.figure_page(index);
  if (v.render_pending || !v.figure) return;
  v.render_pending = true;
  app.tk.call({"after", "idle", "tarvek_render_figure" + std::to_string(index + 1)});
}

void build_canvas(app::App& app, app::FigurePage& v) {
  const std::string n = std::to_string(v.index + 1);
  app.tk.call({"canvas", v.canvas, "-height", std::to_string(canvas_height), "-highlightthickness", "0",
               "-borderwidth", "0", "-background", "white"});
  v.direct_pixels = app.figure_pixels_direct && tk::shows_argb32(app.tk, v.canvas);
  for (const std::string& image : {v.image, v.spare_image}) {
    if (v.direct_pixels)
      tk::create_pixel_image(app.tk, image);
    else
      app.tk.call({"image", "create", "photo", image});
  }
  app.tk.call({v.canvas, "create", "image", "0", "0", "-anchor", "nw", "-image", v.image, "-tags", "figure"});
  app.tk.call({"pack", v.canvas, "-side", "top", "-fill", "x"});

  const int index = v.index;
  app.command("tarvek_render_figure" + n, [&app, index](const tk::Args&) {
    app::FigurePage& fv = app.figure_page(index);
    fv.render_pending = false;
    if (!fv.figure) return;
    const auto [w, h] = canvas_size(app, index);
    if (w != fv.layout.width_px || h != fv.layout.height_px) render_view(app, index);
  });
  const std::string configure = app.command(
      "tarvek_configure_figure" + n, [&app, index](const tk::Args&) { schedule_render(app, index); });
  app.tk.call({"bind", v.canvas, "<Configure>", configure});

  const std::string motion = app.command(
      "tarvek_motion_figure" + n,
      [&app, index](const tk::Args& a) {
        app::FigurePage& fv = app.figure_page(index);
        const double x = to_int(a[0]), y = to_int(a[1]);
        set_readout(app, fv, readout_at(app, index, x, y));
        drag_to(app, index, x, y);
      },
      2, 2);
  app.tk.call({"bind", v.canvas, "<Motion>", motion + " %x %y"});
  app.tk.call({"bind", v.canvas, "<B1-Motion>", motion + " %x %y"});
  const std::string leave = app.command("tarvek_leave_figure" + n, [&app, index](const tk::Args&) {
    set_readout(app, app.figure_page(index), "");
  });
  app.tk.call({"bind", v.canvas, "<Leave>", leave});
  bind_zoom_drag(app, index);
}

}  // namespace

void prepare_pages(app::App& app) {
  const char* pages[] = {app::w::graph1, app::w::graph2};
  for (int i = 0; i < 2; ++i) {
    app::FigurePage& v = app.figure_page(i);
    if (v.built) continue;
    v.index = i;
    v.page = pages[i];
    v.canvas = v.page + ".canvas";
    v.toolbar = v.page + ".toolbar";
    v.readout_label = v.toolbar + ".readout";
    v.image = "tarvek_figure" + std::to_string(i + 1);
    v.spare_image = v.image + "_spare";
    // The start picture is only unmapped: destroying the window under the
    // pointer would drop the keys typed while the run is busy.
    app.tk.call({"pack", "forget", i == 0 ? app::w::graph1_picture : app::w::graph2_picture});
    app.tk.call({v.page, "configure", "-background", "white"});
    build_canvas(app, v);
    build_toolbar(app, i);
    v.built = true;
    update_toolbar(app, i);
  }
}

std::pair<int, int> canvas_size(app::App& app, int index) {
  app::FigurePage& v = app.figure_page(index);
  int w = to_int(app.tk.call({"winfo", "width", v.canvas}));
  int h = to_int(app.tk.call({"winfo", "height", v.canvas}));
  if (w <= 1 || h <= 1) {
    // Not laid out yet (a page never shown): let Tk finish its geometry.
    app.tk.run_idle_tasks();
    w = to_int(app.tk.call({"winfo", "width", v.canvas}));
    h = to_int(app.tk.call({"winfo", "height", v.canvas}));
  }
  if (w <= 1 || h <= 1) {
    // A page never shown has the other page's size: both fill the same pane.
    const app::FigurePage& other = app.figure_page(1 - index);
    const int ow = to_int(app.tk.call({"winfo", "width", other.canvas}));
    const int oh = to_int(app.tk.call({"winfo", "height", other.canvas}));
    if (ow > 1 && oh > 1) return {ow, oh};
  }
  if (w <= 1) w = to_int(app.tk.call({"winfo", "reqwidth", v.canvas}));
  if (h <= 1) h = canvas_height;
  return {w, h};
}

namespace {

// A figure drawn over no background or a translucent one shows over the
// canvas's white, as a photo image's pixels would: premultiplied words
// composited onto white.
void flatten_onto_white(figure::RenderedFigure& image) {
  for (int y = 0; y < image.height; ++y) {
    std::uint32_t* row = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.stride_px);
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = row[x], rest = 255 - (p >> 24);
      row[x] = 0xFF000000u | (((p >> 16 & 0xFFu) + rest) << 16) | (((p >> 8 & 0xFFu) + rest) << 8) |
               ((p & 0xFFu) + rest);
    }
  }
}

// Puts a drawn figure into the page's image `name`.
void put_image(app::App& app, const app::FigurePage& v, const std::string& name, const figure::Figure& f,
               figure::RenderedFigure& image) {
  if (v.direct_pixels) {
    if (f.background.a != 1.0) flatten_onto_white(image);
    tk::put_pixels(app.tk, name, std::move(image.pixels), image.width, image.height, image.stride_px);
  } else if (f.background.a == 1.0) {
    // Opaque: cairo's own pixels go to the photo image as they are.
    tk::put_argb32(app.tk, name, image.pixels.data(), image.width, image.height, image.stride_px);
  } else {
    const figure::Raster rgba =
        figure::detail::from_argb32(image.pixels.data(), image.width, image.height, image.stride_px);
    tk::put_rgba(app.tk, name, rgba.rgba.data(), rgba.width, rgba.height);
  }
}

// The spare image's pixels, an earlier figure's, as memory to draw the next
// one into.
figure::PixelBuffer spare_memory(app::App& app, const app::FigurePage& v) {
  return v.direct_pixels ? tk::take_pixels(app.tk, v.spare_image) : figure::PixelBuffer{};
}

figure::Layout home_layout(app::App& app, int index, const figure::Figure& f) {
  const auto [w, h] = canvas_size(app, index);
  return figure::compute_layout(f, w, h, {f.plot.x.limits, f.plot.y.limits});
}

}  // namespace

void draw_spare(app::App& app, std::shared_ptr<const figure::Figure> fig1,
                std::shared_ptr<const figure::Figure> fig2, const std::function<void(double)>& waiting) {
  app::FigurePage& v1 = app.figure_page(0);
  app::FigurePage& v2 = app.figure_page(1);
  v1.drawn.reset();
  v2.drawn.reset();
  // A worker whose threads could not start is made anew at each run, so a
  // passing shortage of threads does not keep the drawing on this thread.
  if (!app.render_worker || !app.render_worker->threaded())
    app.render_worker = std::make_unique<figure::RenderWorker>();
  const auto progress = std::make_shared<figure::DrawProgress>();
  // Figure 1, the longer to draw, starts while figure 2's layout is measured.
  const figure::Layout layout1 = home_layout(app, 0, *fig1);
  std::future<figure::RenderedFigure> first =
      app.render_worker->render(fig1, layout1, progress, spare_memory(app, v1));
  const figure::Layout layout2 = home_layout(app, 1, *fig2);
  std::future<figure::RenderedFigure> second =
      app.render_worker->render(fig2, layout2, progress, spare_memory(app, v2));
  for (std::future<figure::RenderedFigure>* f : {&first, &second})
    while (f->wait_for(waiting_interval) != std::future_status::ready) waiting(progress->fraction());
  figure::RenderedFigure image1 = first.get();  // a drawing failure is thrown here
  figure::RenderedFigure image2 = second.get();
  put_image(app, v1, v1.spare_image, *fig1, image1);
  put_image(app, v2, v2.spare_image, *fig2, image2);
  v1.drawn = std::move(fig1);
  v1.drawn_layout = layout1;
  v2.drawn = std::move(fig2);
  v2.drawn_layout = layout2;
}

void show_spare(app::App& app, int index) {
  app::FigurePage& v = app.figure_page(index);
  if (!v.drawn) throw std::logic_error("no figure drawn for the page");
  set_zoom_mode(app, index, false);  // also drops a drag under way
  v.figure = std::move(v.drawn);
  v.layout = v.drawn_layout;
  v.views.emplace(figure::ViewLimits{v.figure->plot.x.limits, v.figure->plot.y.limits});
  v.readout.reset();
  if (v.direct_pixels) {
    tk::swap_pixels(app.tk, v.image, v.spare_image);
  } else {
    std::swap(v.image, v.spare_image);
    app.tk.call({v.canvas, "itemconfigure", "figure", "-image", v.image});
  }
  ++v.render_count;
  set_readout(app, v, "");
  update_toolbar(app, index);
  // The page may have been laid out anew meanwhile; the image follows it.
  schedule_render(app, index);
}

void render_view(app::App& app, int index) {
  app::FigurePage& v = app.figure_page(index);
  if (!v.figure || v.rendering) return;
  // Measuring may run Tk's idle tasks, and with them a render scheduled by
  // the canvas's first <Configure>: that one must not draw a second time.
  v.rendering = true;
  const auto [w, h] = canvas_size(app, index);
  v.rendering = false;
  v.layout = figure::compute_layout(*v.figure, w, h, v.views->current());
  if (v.direct_pixels || v.figure->background.a != 1.0) {
    figure::RenderedFigure image = figure::render_figure(*v.figure, v.layout, spare_memory(app, v));
    put_image(app, v, v.image, *v.figure, image);
  } else {
    // Opaque into a photo image: cairo's own pixels go there as they are, without a copy.
    figure::render_argb32(*v.figure, v.layout, [&](std::uint32_t* pixels, int pw, int ph, int stride) {
      tk::put_argb32(app.tk, v.image, pixels, pw, ph, stride);
    });
  }
  ++v.render_count;
}

figure::Figure figure_as_shown(const app::App& app, int index) {
  const app::FigurePage& v = app.figure_page(index);
  figure::Figure f = *v.figure;
  if (v.layout.width_px > 0) {
    f.width_in = v.layout.width_px / f.dpi;
    f.height_in = v.layout.height_px / f.dpi;
  }
  const figure::ViewLimits& view = v.views->current();
  f.plot.x.limits = view.x;
  f.plot.y.limits = view.y;
  return f;
}

std::string readout_at(app::App& app, int index, double x, double y) {
  const app::FigurePage& v = app.figure_page(index);
  if (!v.figure || !v.readout || !v.layout.transform.contains_pixel({x, y})) return {};
  const figure::Point data = v.layout.transform.to_data({x, y});
  return analysis::readout_text(*v.readout, app.results.view_style, data);
}

}  // namespace tarvek::plots
