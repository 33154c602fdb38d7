// The two figures on their pages through the real window: canvas and image
// sizes, reuse of pages and images across runs, the progress bar around the
// figure stage, merged re-renders, zoom with the toolbar, and the readout.
#include <gtest/gtest.h>
#include <tk.h>
#include <X11/Xutil.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/widgets.h"
#include "commands/menus.h"
#include "figure/color_ramp.h"
#include "figure/raster.h"
#include "plots/figure_toolbar.h"
#include "plots/figure_view.h"
#include "shell/run_control.h"
#include "support/gui_fixture.h"
#include "support/no_new_threads.h"

extern char** environ;

namespace tarvek::plots {
namespace {

namespace w = app::w;
using testing::GuiFixture;

// Runs `argv` and waits for it; false when it could not run or failed.
bool run_program(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class FigureWindow : public GuiFixture {
 protected:
  void accept(std::int64_t p, std::int64_t q, int n) {
    auto& s = app().state;
    s.p = p, s.q = q, s.N_entry = s.N = n, s.uauc = 0.51, s.f1 = 0.65, s.h1 = 0.75, s.ROCti = "";
    s.ROCti_print = " ";
    s.ifault = 0;
  }
  void run(std::int64_t p, std::int64_t q, int n) {
    accept(p, q, n);
    shell::calc_n_plot(app());
    settle();
  }
  app::FigurePage& view(int i) { return app().figure_page(i); }
  // The whole pixel over data point (x, y) of the current view.
  figure::Point pixel_of(int i, double x, double y) {
    const figure::Point p = view(i).layout.transform.to_pixel({x, y});
    return {std::floor(p.x), std::floor(p.y)};
  }
  // The pixel at fractions (fx, fy) of the plot area, from its lower-left corner.
  figure::Point at_fraction(int i, double fx, double fy) {
    const figure::Rect& r = view(i).layout.transform.plot();
    return {std::floor(r.x + fx * r.w), std::floor(r.bottom() - fy * r.h)};
  }
  // The pointer reaches only the figure shown: its tab is selected first.
  void event_at(int i, const char* event, figure::Point p) {
    if (call({w::graph_screen, "index", "current"}) != std::to_string(i)) {
      call({w::graph_screen, "select", std::to_string(i)});
      settle();
    }
    call({"event", "generate", view(i).canvas, event, "-x", std::to_string(static_cast<int>(p.x)), "-y",
          std::to_string(static_cast<int>(p.y))});
  }
  std::string readout(int i) { return option(view(i).readout_label.c_str(), "-text"); }
  std::string state_of(int i, const char* tool) {
    return call({"lindex", call({view(i).toolbar + "." + tool, "cget", "-state"}), "0"});
  }
  // What page `i`'s canvas has put on the screen, read back from the X
  // server, as R, G, B, A bytes like shown_rgba (A always 255).
  std::string screen_rgba(int i) {
    Tk_Window canvas = Tk_NameToWindow(tk().raw(), view(i).canvas.c_str(), Tk_MainWindow(tk().raw()));
    if (canvas == nullptr) return {};
    Display* display = Tk_Display(canvas);
    const Visual* visual = Tk_Visual(canvas);
    XSync(display, False);
    XImage* image = XGetImage(display, Tk_WindowId(canvas), 0, 0, static_cast<unsigned>(Tk_Width(canvas)),
                              static_cast<unsigned>(Tk_Height(canvas)), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    // The component under each mask, scaled to a byte.
    auto component = [](unsigned long pixel, unsigned long mask) {
      const unsigned long shift = static_cast<unsigned long>(__builtin_ctzl(mask));
      return static_cast<char>(((pixel & mask) >> shift) * 255 / (mask >> shift));
    };
    std::string rgba;
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        rgba += {component(p, visual->red_mask), component(p, visual->green_mask), component(p, visual->blue_mask),
                 static_cast<char>(255)};
      }
    XDestroyImage(image);
    return rgba;
  }
  // A page just mapped is drawn on the X server's Expose events: wait until
  // the server has sent them, then serve them.
  void settle_with_server() {
    settle();
    XSync(Tk_Display(Tk_MainWindow(tk().raw())), False);
    settle();
  }
  // Both canvases, each on its selected page, show their figure's pixels.
  void expect_screen_shows_the_figures() {
    for (int i : {1, 0}) {
      SCOPED_TRACE(i);
      call({w::graph_screen, "select", std::to_string(i)});
      settle_with_server();
      const std::string shown = shown_rgba(i);
      ASSERT_EQ(shown.size(), 695u * 600u * 4u);
      const std::string screen = screen_rgba(i);
      ASSERT_EQ(screen.size(), shown.size());
      std::size_t differing = 0;
      for (std::size_t k = 0; k < shown.size(); ++k) differing += shown[k] != screen[k];
      EXPECT_EQ(differing, 0u);
    }
  }
  std::set<std::string> images() {
    const auto names = tk::split_list(tk(), call({"image", "names"}));
    return {names.begin(), names.end()};
  }
  void drag(int i, figure::Point from, figure::Point to) {
    event_at(i, "<ButtonPress-1>", from);
    event_at(i, "<B1-Motion>", {(from.x + to.x) / 2, (from.y + to.y) / 2});
    event_at(i, "<B1-Motion>", to);
    event_at(i, "<ButtonRelease-1>", to);
  }
};

TEST_F(FigureWindow, BothPagesShowTheirFigureAtTheCanvasSize) {
  run(15, 35, 20);
  EXPECT_EQ(call({"winfo", "ismapped", w::graph1_picture}), "0");
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto [cw, ch] = canvas_size(app(), i);
    EXPECT_EQ(cw, 695);  // the page's width inside its 4 px border
    EXPECT_EQ(ch, 600);
    EXPECT_EQ(call({"image", "width", view(i).image}), std::to_string(cw));
    EXPECT_EQ(call({"image", "height", view(i).image}), std::to_string(ch));
    EXPECT_EQ(call({"winfo", "manager", view(i).toolbar}), "pack");
  }
  EXPECT_EQ(view(0).figure, app().results.fig1);
  EXPECT_EQ(view(1).figure, app().results.fig2);
  EXPECT_EQ(call({w::graph_screen, "index", "current"}), "0");
}

// The figures reach the screen as drawn, whether as cairo's own pixels or
// through photo images (screens whose pixels are laid out otherwise), and
// again after a run that changes them.
TEST_F(FigureWindow, TheScreenShowsTheFiguresPixels) {
  run(15, 35, 20);
  EXPECT_TRUE(view(0).direct_pixels && view(1).direct_pixels) << "a 24-bit TrueColor screen";
  expect_screen_shows_the_figures();
  run(10, 12, 30);
  expect_screen_shows_the_figures();
}

TEST_F(FigureWindow, TheScreenShowsTheFiguresPixelsThroughPhotoImages) {
  app().figure_pixels_direct = false;
  run(15, 35, 20);
  EXPECT_FALSE(view(0).direct_pixels || view(1).direct_pixels);
  expect_screen_shows_the_figures();
  run(10, 12, 30);
  expect_screen_shows_the_figures();
}

// A figure over no background shows over the canvas's white: cairo's
// premultiplied words put over white, c + (255 - alpha) in each channel.
TEST_F(FigureWindow, AFigureWithoutBackgroundShowsOverTheCanvasWhite) {
  run(15, 35, 20);
  auto clear = std::make_shared<figure::Figure>(*view(0).figure);
  clear->background.a = 0.0;
  clear->plot.background.a = 0.0;
  view(0).figure = clear;
  render_view(app(), 0);
  settle();
  std::string expected;
  std::size_t translucent = 0;
  figure::render_argb32(*clear, view(0).layout, [&](std::uint32_t* words, int width, int height, int stride) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = words[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                                      static_cast<std::size_t>(x)];
        const unsigned alpha = p >> 24;
        translucent += alpha != 255;
        for (int shift : {16, 8, 0}) expected += static_cast<char>(((p >> shift) & 0xFFu) + (255 - alpha));
        expected += static_cast<char>(255);
      }
  });
  ASSERT_GT(translucent, 1000u) << "the margins are left undrawn";
  EXPECT_TRUE(shown_rgba(0) == expected);
  EXPECT_TRUE(screen_rgba(0) == expected);
}

TEST_F(FigureWindow, EveryRunReusesThePagesAndImages) {
  run(15, 35, 10);
  const auto first_images = images();
  const std::string children = call({"winfo", "children", w::graph1});
  const int renders = view(0).render_count;
  for (int n : {12, 30}) {
    run(15, 35, n);
    EXPECT_EQ(images(), first_images);
    EXPECT_EQ(call({"winfo", "children", w::graph1}), children);
  }
  EXPECT_EQ(view(0).render_count, renders + 2);
}

// Wraps the progress bar's widget command to record every value it is given,
// with the tab shown at that moment.
TEST_F(FigureWindow, ProgressAroundTheFigureStage) {
  call({"rename", w::progress_bar, "tarvek_test_bar"});
  call({"proc", w::progress_bar, "args",
        "if {[lindex $args 0] eq \"configure\" && [lsearch $args -value] >= 0} {"
        " lappend ::bar_values [lindex $args [expr {[lsearch $args -value] + 1}]];"
        " lappend ::bar_tabs [.graph_screen index current] }\n"
        "tarvek_test_bar {*}$args"});
  tk().set_var("bar_values", "");
  tk().set_var("bar_tabs", "");
  const int n = 30;
  const std::int64_t cells = (n + 1) * (n + 1), engine_steps = 2002 + cells;
  run(15, 35, n);
  const auto values = tk::split_list(tk(), tk().get_var("bar_values"));
  const auto tabs = tk::split_list(tk(), tk().get_var("bar_tabs"));
  ASSERT_GE(values.size(), 6u);
  EXPECT_EQ(values.front(), "0");
  // The exact value after figure 1 with its N + 1 steps of N + 1; figure 2 drawn on its selected tab fills the bar to its
  // maximum; the Results panel adds (N + 1)^2 more; the end empties it.
  const std::size_t last = values.size() - 1;
  EXPECT_EQ(values[last - 3], std::to_string(engine_steps + cells));
  EXPECT_EQ(tabs[last - 3], "0");
  EXPECT_EQ(values[last - 2], std::to_string(3 * cells + 2002));
  EXPECT_EQ(tabs[last - 2], "1");
  EXPECT_EQ(values[last - 1], std::to_string(4 * cells + 2002));
  EXPECT_EQ(values[last], "0");
  EXPECT_EQ(tabs[last], "0");
  for (std::size_t i = 1; i < last; ++i) EXPECT_LE(std::stoll(values[i - 1]), std::stoll(values[i])) << i;
}

TEST_F(FigureWindow, ABurstOfResizesRendersOnce) {
  run(15, 35, 10);
  const int renders = view(0).render_count;
  for (int i = 0; i < 5; ++i) call({"event", "generate", view(0).canvas, "<Configure>"});
  settle();
  EXPECT_EQ(view(0).render_count, renders);  // same size: nothing to redo
  call({view(0).canvas, "configure", "-height", "500"});
  for (int i = 0; i < 5; ++i) call({"event", "generate", view(0).canvas, "<Configure>"});
  settle();
  EXPECT_EQ(view(0).render_count, renders + 1);
  EXPECT_EQ(call({"image", "height", view(0).image}), "500");
}

TEST_F(FigureWindow, ZoomBackForwardAndHome) {
  run(15, 35, 10);
  EXPECT_EQ(state_of(0, "home"), "disabled");
  EXPECT_EQ(state_of(0, "back"), "disabled");
  EXPECT_EQ(state_of(0, "forward"), "disabled");
  // Without zoom mode a drag changes nothing.
  drag(0, pixel_of(0, 0.2, 0.8), pixel_of(0, 0.6, 0.4));
  EXPECT_FALSE(view(0).views->can_back());

  call({view(0).toolbar + ".zoom", "invoke"});
  EXPECT_TRUE(view(0).zoom_mode);
  // A click without a drag does nothing.
  const int renders = view(0).render_count;
  drag(0, pixel_of(0, 0.5, 0.5), pixel_of(0, 0.5, 0.5));
  EXPECT_EQ(view(0).render_count, renders);
  EXPECT_TRUE(view(0).views->at_home());

  // While dragging, only the band moves; the release zooms to it.
  const auto a = pixel_of(0, 0.2, 0.8), b = pixel_of(0, 0.6, 0.4);
  event_at(0, "<ButtonPress-1>", a);
  event_at(0, "<B1-Motion>", b);
  EXPECT_NE(call({view(0).canvas, "find", "withtag", "rubberband"}), "");
  EXPECT_EQ(view(0).render_count, renders);
  event_at(0, "<ButtonRelease-1>", b);
  EXPECT_EQ(call({view(0).canvas, "find", "withtag", "rubberband"}), "");
  EXPECT_EQ(view(0).render_count, renders + 1);
  const auto first = view(0).views->current();
  EXPECT_NEAR(first.x.lo, 0.2, 0.01);
  EXPECT_NEAR(first.x.hi, 0.6, 0.01);
  EXPECT_NEAR(first.y.lo, 0.4, 0.01);
  EXPECT_NEAR(first.y.hi, 0.8, 0.01);
  EXPECT_EQ(view(1).render_count, 1);  // the other figure is left alone
  EXPECT_EQ(state_of(0, "back"), "normal");
  EXPECT_EQ(state_of(0, "home"), "normal");

  drag(0, pixel_of(0, 0.3, 0.7), pixel_of(0, 0.5, 0.5));  // inside the first zoom
  const auto second = view(0).views->current();
  EXPECT_NEAR(second.x.lo, 0.3, 0.01);
  call({view(0).toolbar + ".back", "invoke"});
  EXPECT_EQ(view(0).views->current().x.lo, first.x.lo);
  EXPECT_EQ(state_of(0, "forward"), "normal");
  call({view(0).toolbar + ".forward", "invoke"});
  EXPECT_EQ(view(0).views->current().x.lo, second.x.lo);
  EXPECT_EQ(state_of(0, "forward"), "disabled");
  call({view(0).toolbar + ".home", "invoke"});
  EXPECT_TRUE(view(0).views->at_home());
  EXPECT_EQ(state_of(0, "home"), "disabled");
  // Back from home, then a new zoom drops the forward states.
  call({view(0).toolbar + ".back", "invoke"});
  drag(0, at_fraction(0, 0.1, 0.9), at_fraction(0, 0.9, 0.1));
  EXPECT_FALSE(view(0).views->can_forward());
  EXPECT_EQ(state_of(0, "forward"), "disabled");

  // A new run starts in the home view with zoom off.
  run(15, 35, 11);
  EXPECT_TRUE(view(0).views->at_home());
  EXPECT_FALSE(view(0).zoom_mode);
  EXPECT_EQ(state_of(0, "back"), "disabled");
}

// A drag cut off by a run (Return in an entry) or by zoom turned off leaves
// no band on the canvas, and its release zooms nothing.
TEST_F(FigureWindow, ADragCutOffLeavesNoBand) {
  const std::vector<std::function<void()>> interruptions = {
      [&] { run(15, 35, 11); },
      [&] { call({view(0).toolbar + ".zoom", "invoke"}); },
  };
  for (std::size_t i = 0; i < interruptions.size(); ++i) {
    SCOPED_TRACE(i);
    run(15, 35, 10);
    call({view(0).toolbar + ".zoom", "invoke"});
    const auto a = pixel_of(0, 0.2, 0.8), b = pixel_of(0, 0.6, 0.4);
    event_at(0, "<ButtonPress-1>", a);
    event_at(0, "<B1-Motion>", b);
    interruptions[i]();
    EXPECT_EQ(call({view(0).canvas, "find", "withtag", "rubberband"}), "");
    event_at(0, "<ButtonRelease-1>", b);
    EXPECT_TRUE(view(0).views->at_home());
    EXPECT_EQ(call({view(0).canvas, "find", "withtag", "rubberband"}), "");
  }
}

TEST_F(FigureWindow, ReadoutFollowsThePointerAndClearsOutside) {
  run(15, 35, 100);
  const figure::Point p = pixel_of(0, 0.304, 0.716);
  event_at(0, "<Motion>", p);
  const figure::Point data = view(0).layout.transform.to_data(p);
  EXPECT_EQ(readout(0), readout_text(*view(0).readout, "earth", data));
  EXPECT_NE(readout(0), "");
  call({"event", "generate", view(0).canvas, "<Leave>"});
  EXPECT_EQ(readout(0), "");
  event_at(0, "<Motion>", {2, 2});  // the figure's corner, outside the plot area
  EXPECT_EQ(readout(0), "");
  const int renders = view(0).render_count;
  event_at(1, "<Motion>", pixel_of(1, 0.5, 0.5));
  EXPECT_FALSE(readout(1).empty());
  EXPECT_EQ(view(0).render_count, renders);  // a move never re-renders
}

TEST_F(FigureWindow, ToolbarToolsTooltipsAndReadoutFonts) {
  run(15, 35, 10);
  const std::pair<const char*, const char*> tips[] = {{"home", "Reset original view"},
                                                      {"back", "Back to  previous view"},
                                                      {"forward", "Forward to next view"},
                                                      {"zoom", "Zoom to rectangle"},
                                                      {"save", "Save the figure"}};
  for (int i = 0; i < 2; ++i) {
    std::vector<std::string> packed;
    for (const auto& child : tk::split_list(tk(), call({"pack", "slaves", view(i).toolbar})))
      packed.push_back(child.substr(view(i).toolbar.size() + 1));
    EXPECT_EQ(packed, (std::vector<std::string>{"home", "back", "forward", "spacer1", "zoom", "spacer2", "save",
                                                "readout"}));
    for (auto [tool, tip] : tips) {
      const std::string path = view(i).toolbar + "." + tool;
      EXPECT_NE(call({"info", "exists", "::tooltip::tooltip(" + path + ")"}), "0") << path;
      EXPECT_EQ(tk().get_var("::tooltip::tooltip(" + path + ")"), tip) << path;
      EXPECT_NE(option(path.c_str(), "-image"), "") << path;
    }
  }
  // The longest readout (the earth view's) is shown whole beside the tools.
  for (int i = 0; i < 2; ++i) {
    event_at(i, "<Motion>", pixel_of(i, 0.304, 0.716));
    call({"update", "idletasks"});
    const std::string label = view(i).readout_label;
    const int needed = std::stoi(call({"font", "measure", option(label.c_str(), "-font"), readout(i)}));
    EXPECT_GE(std::stoi(call({"winfo", "width", label})), needed) << readout(i);
  }
  // Both readouts use the toolbar's font: on Linux the default family at 9 points.
  for (int i = 0; i < 2; ++i) {
    const std::string font = option(view(i).readout_label.c_str(), "-font");
    EXPECT_EQ(font, w::toolbar_font);
    EXPECT_EQ(call({"font", "actual", font, "-size"}), "9");
    EXPECT_EQ(call({"font", "actual", font, "-family"}), call({"font", "actual", "TkDefaultFont", "-family"}));
  }
}

// Relative luminance (WCAG 2) of an sRGB colour of 0 ... 1 channels.
double luminance(double r, double g, double b) {
  auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// A tool under the pointer keeps its dark icon readable: the background it
// takes when hovered stands out from the icon's strokes at least 4.5 : 1.
TEST_F(FigureWindow, AHoveredToolKeepsItsIconVisible) {
  run(15, 35, 10);
  for (int i = 0; i < 2; ++i) {
    call({w::graph_screen, "select", std::to_string(i)});
    settle();
    for (const char* name : {"home", "back", "forward", "zoom", "save"}) {
      const std::string tool = view(i).toolbar + "." + name;
      SCOPED_TRACE(tool);
      const auto bg = tk::split_list(tk(), call({"winfo", "rgb", tool, option(tool.c_str(), "-activebackground")}));
      ASSERT_EQ(bg.size(), 3u);
      const double hovered = luminance(std::stod(bg[0]) / 65535, std::stod(bg[1]) / 65535, std::stod(bg[2]) / 65535);
      // The icon's colour: the mean of its pixels that are not transparent.
      const std::string icon = option(tool.c_str(), "-image");
      const int size = std::stoi(call({"image", "width", icon}));
      double sum[3] = {0, 0, 0};
      int count = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const std::string px = std::to_string(x), py = std::to_string(y);
          if (call({icon, "transparency", "get", px, py}) == "1") continue;
          const auto rgb = tk::split_list(tk(), call({icon, "get", px, py}));
          for (std::size_t k = 0; k < 3; ++k) sum[k] += std::stod(rgb[k]) / 255;
          ++count;
        }
      ASSERT_GT(count, 20);
      const double strokes = luminance(sum[0] / count, sum[1] / count, sum[2] / count);
      EXPECT_GE(contrast(hovered, strokes), 4.5) << option(tool.c_str(), "-activebackground");
      if (state_of(i, name) != "normal") continue;
      // Hovering is what shows that background.
      call({"event", "generate", tool, "<Enter>"});
      EXPECT_EQ(state_of(i, name), "active");
      call({"event", "generate", tool, "<Leave>"});
    }
  }
}

TEST_F(FigureWindow, ACanvasPixelHasTheRampColourOfItsPValue) {
  run(15, 35, 20);
  const auto& z = app().results.tables->out_field.doubles("z");
  const figure::ColorRamp ramp({{0.0, figure::colors::white},
                                {0.25, figure::Color::from_hex("#00CC00")},
                                {0.5, figure::Color::from_hex("#0080FF")}});
  const std::string shown = shown_rgba(0);
  // Below the diagonal, clear of the ellipses, and off every grid line.
  for (auto [i, j] : {std::pair{13, 3}, std::pair{17, 7}, std::pair{7, 3}, std::pair{17, 13}}) {
    const figure::Point p = view(0).layout.transform.to_pixel({i / 20.0, j / 20.0});
    const std::size_t at = (static_cast<std::size_t>(p.y) * static_cast<std::size_t>(view(0).layout.width_px) +
                            static_cast<std::size_t>(p.x)) * 4;
    ASSERT_LT(at + 2, shown.size());
    const figure::Color c = ramp.at(z[static_cast<std::size_t>(i * 21 + j)]);
    EXPECT_NEAR(static_cast<unsigned char>(shown[at]), c.r * 255, 1.0) << i << "," << j;
    EXPECT_NEAR(static_cast<unsigned char>(shown[at + 1]), c.g * 255, 1.0) << i << "," << j;
    EXPECT_NEAR(static_cast<unsigned char>(shown[at + 2]), c.b * 255, 1.0) << i << "," << j;
  }
}

TEST_F(FigureWindow, AViewChangeRedrawsWithTheNewTerms) {
  run(15, 35, 100);
  EXPECT_EQ(app().results.fig1->plot.x.label, "False Alarm Rate");
  const auto before = app().results.fig1;
  shell::toggle_view(app(), "med");
  settle();
  EXPECT_NE(app().results.fig1, before);
  EXPECT_EQ(app().results.fig1->plot.x.label, "1 - Specificity (False Positive Rate)");
  EXPECT_EQ(app().results.fig2->plot.x.label, "1 - Specificity");
  EXPECT_EQ(view(0).figure, app().results.fig1);
  event_at(0, "<Motion>", pixel_of(0, 0.304, 0.716));
  EXPECT_EQ(readout(0).rfind("Sensitivity = 0.7200, Specificity=0.7000, p-value=", 0), 0u) << readout(0);
  shell::toggle_view(app(), "math");
  settle();
  event_at(1, "<Motion>", pixel_of(1, 0.304, 0.716));
  EXPECT_EQ(readout(1).rfind("TP Rate = 0.7200, FP Rate =0.3000, p-value=", 0), 0u) << readout(1);
}

// While no run can follow a View choice (a refused press, or a run the engine
// cannot finish), the figures keep the terms they were drawn in, and so does
// the readout: both speak the terms of the figure shown.
TEST_F(FigureWindow, TheReadoutSpeaksTheTermsOfTheAxesShown) {
  struct Case {
    const char* what;
    const char* p;
    const char* q;
    const char* box;
  };
  const Case cases[] = {
      {"a press refused for its inputs", "0", "35", "Input Error"},
      {"a run the engine cannot finish", "1", "100000000", "Calculation Error"},
  };
  // The x axis label of figure 1 and the readout's opening at the lattice
  // point (0.30, 0.72) in each view.
  const std::map<std::string, std::pair<std::string, std::string>> terms{
      {"earth", {"False Alarm Rate", "Hit Rate = 0.7200, False Alarm Rate=0.3000, p-value="}},
      {"med", {"1 - Specificity (False Positive Rate)", "Sensitivity = 0.7200, Specificity=0.7000, p-value="}},
      {"math", {"False Positive Rate (FPR)", "TP Rate = 0.7200, FP Rate =0.3000, p-value="}},
  };
  const std::pair<const char*, const char*> view_entries[] = {
      {"Sensitivity / Specificity View", "med"},
      {"True Positive Rate / False Positive Rate", "math"},
      {"Hit Rate / False-Alarm Rate View", "earth"},
  };
  auto view_menu = [&](const char* label) {
    const auto index = commands::menu_entry(app(), w::viewmenu, label);
    ASSERT_TRUE(index.has_value()) << label;
    call({w::viewmenu, "invoke", std::to_string(*index)});
    settle();
  };
  auto expect_terms = [&](const std::string& style) {
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE("figure " + std::to_string(i + 1));
      if (i == 0) {
        EXPECT_EQ(view(0).figure->plot.x.label, terms.at(style).first);
      }
      event_at(i, "<Motion>", pixel_of(i, 0.304, 0.716));
      EXPECT_EQ(readout(i).rfind(terms.at(style).second, 0), 0u) << readout(i);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_entry(w::Positives_entry, "15");
    set_entry(w::Negatives_entry, "35");
    view_menu("Hit Rate / False-Alarm Rate View");
    tk().set_var(w::iv_slider, "100");
    press_plot();
    ASSERT_EQ(app().state.situation, 1);
    expect_terms("earth");
    set_entry(w::Positives_entry, c.p);
    set_entry(w::Negatives_entry, c.q);
    dialogs.boxes.clear();
    press_plot();
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes[0].title, c.box);
    for (const auto& [label, style] : view_entries) {
      SCOPED_TRACE(label);
      view_menu(label);
      EXPECT_EQ(app().state.act_view_style, style);
      expect_terms("earth");  // what the figures were drawn in
    }
    // Once a run can follow, figures and readout take the chosen terms.
    view_menu("Sensitivity / Specificity View");
    set_entry(w::Positives_entry, "15");
    set_entry(w::Negatives_entry, "35");
    press_plot();
    expect_terms("med");
  }
}

// A press refused for a critical fault may store a larger N; the figures on
// screen keep their own lattice, so no read leaves it (run under ASan).
TEST_F(FigureWindow, TheReadoutKeepsTheLatticeOfTheDrawnRun) {
  run(15, 35, 10);
  const std::string corner_before = [&] {
    event_at(0, "<Motion>", pixel_of(0, 1.0, 1.0));
    return readout(0);
  }();
  tk().set_var(w::iv_slider, "1000");
  set_entry(w::Positives_entry, "2.5");
  press_plot();
  ASSERT_EQ(app().state.ifault, 2);
  EXPECT_EQ(app().state.N, 1000);
  for (double x : {0.0, 0.5, 1.0})
    for (double y : {0.0, 0.5, 1.0}) {
      event_at(0, "<Motion>", pixel_of(0, x, y));
      EXPECT_FALSE(readout(0).empty());
    }
  event_at(0, "<Motion>", pixel_of(0, 1.0, 1.0));
  EXPECT_EQ(readout(0), corner_before);
}

TEST_F(FigureWindow, TheToolbarsSaveAsksForTheFigure) {
  run(15, 35, 10);
  call({view(1).toolbar + ".save", "invoke"});
  ASSERT_EQ(dialogs.save_requests.size(), 1u);
  EXPECT_EQ(dialogs.save_requests[0].title, "Save Plot");
  EXPECT_EQ(dialogs.save_requests[0].initial_file, "Plot_075_065");
  EXPECT_EQ(dialogs.save_requests[0].types.size(), 10u);
}

TEST_F(FigureWindow, AFailingDrawingJobShowsAnErrorLeavesBlankPagesAndTheNextRunDraws) {
  app().render_worker = std::make_unique<figure::RenderWorker>(
      [](const figure::Figure&, const figure::Layout&) -> figure::RenderedFigure {
        throw std::runtime_error("no pixels today");
      });
  run(15, 35, 10);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].title, "Drawing Error");
  EXPECT_EQ(dialogs.boxes[0].message, "The figures could not be drawn: no pixels today");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(call({"image", "width", view(i).image}), "0") << i;
    EXPECT_EQ(view(i).figure, nullptr) << i;
    EXPECT_EQ(state_of(i, "zoom"), "disabled") << i;
  }
  EXPECT_EQ(app().state.situation, 0);
  EXPECT_EQ(call({w::progress_bar, "cget", "-value"}), "0");

  app().render_worker.reset();  // drawing works again
  run(15, 35, 10);
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(call({"image", "width", view(i).image}), "695") << i;
    EXPECT_NE(view(i).figure, nullptr) << i;
  }
  EXPECT_EQ(app().state.situation, 1);
}

// A process that cannot start the render worker's thread still draws both
// figures, figure 2 on the GUI thread, with the same pixels.
TEST_F(FigureWindow, WithoutTheWorkersThreadFigure2IsDrawnHere) {
  run(15, 35, 20);
  ASSERT_TRUE(app().render_worker->threaded());
  const std::string threaded1 = shown_rgba(0);
  const std::string threaded2 = shown_rgba(1);
  {
    tarvek::testing::NoNewThreads no_threads;
    if (!no_threads.active()) GTEST_SKIP() << "the default thread attributes cannot be changed here";
    app().render_worker.reset();
    run(15, 35, 20);  // the same run again, drawn without the thread
  }
  EXPECT_TRUE(dialogs.boxes.empty());
  ASSERT_NE(app().render_worker, nullptr);
  EXPECT_FALSE(app().render_worker->threaded());
  EXPECT_EQ(shown_rgba(0), threaded1);
  EXPECT_EQ(shown_rgba(1), threaded2);
  run(15, 35, 20);  // threads can be had again: so is the worker's
  EXPECT_TRUE(app().render_worker->threaded());
}

// Keys typed while a run is busy wait in the X queue, addressed to the window
// under the pointer; they must still reach the entry after the run.
TEST_F(FigureWindow, KeysTypedDuringARunWithThePointerOverTheFigureAreKept) {
  ASSERT_TRUE(run_program({"xdotool", "version"})) << "xdotool is missing; scripts/setup installs it";
  auto type_during_run = [&](int n) {
    set_entry(w::Title_entry, "");
    call({"focus", "-force", w::Title_entry});
    settle();
    const int x = std::stoi(call({"winfo", "rootx", w::graph1})) + 300;
    const int y = std::stoi(call({"winfo", "rooty", w::graph1})) + 300;
    ASSERT_TRUE(run_program({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}));
    settle();
    ASSERT_TRUE(run_program({"xdotool", "type", "--delay", "1", "abc"}));
    run(15, 35, n);  // no event is read before the run ends
    EXPECT_EQ(entry_text(w::Title_entry), "abc") << "run at N = " << n;
  };
  type_during_run(10);  // pointer over the start picture
  type_during_run(20);  // pointer over figure 1
}

}  // namespace
}  // namespace tarvek::plots
