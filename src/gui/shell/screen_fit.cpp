#include "shell/screen_fit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "app/widgets.h"

namespace tarvek::shell {

namespace w = app::w;

WindowPlan plan_window(int screen_width, int screen_height, int bar) {
  WindowPlan plan;
  if (screen_width >= content_width && screen_height >= content_height + frame_room) {
    plan.width = content_width;
    plan.height = content_height;
    plan.x = (screen_width - content_width) / 2;
    plan.y = (screen_height - content_height) / 2;
    return plan;
  }
  plan.scrolled = true;
  const int room_width = std::max(1, screen_width), room_height = std::max(1, screen_height - frame_room);
  plan.height = std::min(content_height, room_height);
  plan.width = std::min(content_width + (plan.height < content_height ? bar : 0), room_width);
  if (plan.width < content_width && plan.height == content_height)
    plan.height = std::min(content_height + bar, room_height);
  plan.x = std::max(0, (screen_width - plan.width) / 2);
  plan.y = std::max(0, (screen_height - frame_room - plan.height) / 2);
  return plan;
}

Viewport viewport(int width, int height, int bar) {
  Viewport v;
  v.x_bar = width < content_width;
  v.y_bar = height < content_height;
  // Each bar narrows the other direction's view; two rounds settle it.
  for (int round = 0; round < 2; ++round) {
    v.x_bar = v.x_bar || (v.y_bar && width - bar < content_width);
    v.y_bar = v.y_bar || (v.x_bar && height - bar < content_height);
  }
  v.width = std::max(1, width - (v.y_bar ? bar : 0));
  v.height = std::max(1, height - (v.x_bar ? bar : 0));
  return v;
}

int clamp_offset(int offset, int content, int view) { return std::clamp(offset, 0, std::max(0, content - view)); }

namespace {

constexpr int unit_pixels = 20;  // one arrow click of a scroll bar
constexpr int wheel_units = 3;   // one notch of the mouse wheel

// Numbers to and from Tk in the C form whatever the locale.
double to_double(const std::string& text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}
int to_int(const std::string& text) { return static_cast<int>(std::lround(to_double(text))); }

int window_size(app::App& app, const char* dimension) { return to_int(app.tk.call({"winfo", dimension, w::root})); }

int bar_thickness(app::App& app) {
  return std::max(to_int(app.tk.call({"winfo", "reqwidth", w::yscroll})),
                  to_int(app.tk.call({"winfo", "reqheight", w::xscroll})));
}

// The contents' offsets as the placer holds them (negative: scrolled).
int placed_offset(app::App& app, const char* option) {
  const tk::Words info = tk::split_list(app.tk, app.tk.call({"place", "info", w::content}));
  for (std::size_t k = 0; k + 1 < info.size(); k += 2)
    if (info[k] == option) return -to_int(info[k + 1]);
  return 0;
}

std::string fraction(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

void show_bar(app::App& app, const char* bar, bool shown, int x, int y, int width, int height) {
  if (!shown) {
    app.tk.call({"place", "forget", bar});
    return;
  }
  app.tk.call({"place", bar, "-x", std::to_string(x), "-y", std::to_string(y), "-width", std::to_string(width),
               "-height", std::to_string(height)});
  app.tk.call({"raise", bar});
}

// Shows the contents at offsets (x, y), clamped to the view of a window of
// `width` x `height`, with the scroll bars that view needs.
void lay_out(app::App& app, int width, int height, int x, int y) {
  const int bar = bar_thickness(app);
  const Viewport v = viewport(width, height, bar);
  x = clamp_offset(x, content_width, v.width);
  y = clamp_offset(y, content_height, v.height);
  app.tk.call({"place", w::content, "-x", std::to_string(-x), "-y", std::to_string(-y), "-width",
               std::to_string(content_width), "-height", std::to_string(content_height)});
  show_bar(app, w::xscroll, v.x_bar, 0, height - bar, v.width, bar);
  show_bar(app, w::yscroll, v.y_bar, width - bar, 0, bar, v.height);
  show_bar(app, w::scroll_corner, v.x_bar && v.y_bar, width - bar, height - bar, bar, bar);
  app.tk.call({w::xscroll, "set", fraction(static_cast<double>(x) / content_width),
               fraction(static_cast<double>(x + v.width) / content_width)});
  app.tk.call({w::yscroll, "set", fraction(static_cast<double>(y) / content_height),
               fraction(static_cast<double>(y + v.height) / content_height)});
}

// A scroll bar's command: "moveto fraction", "scroll n units" or "scroll n pages".
int scrolled_offset(const tk::Args& args, int offset, int content, int view) {
  if (args.size() >= 2 && args[0] == "moveto") return static_cast<int>(std::lround(to_double(args[1]) * content));
  if (args.size() >= 3 && args[0] == "scroll") {
    const int steps = to_int(args[1]);
    const int step = args[2] == "pages" ? std::max(1, view * 9 / 10) : unit_pixels;
    return offset + steps * step;
  }
  return offset;
}

void scroll(app::App& app, bool horizontal, const tk::Args& args) {
  const int width = window_size(app, "width"), height = window_size(app, "height");
  const Viewport v = viewport(width, height, bar_thickness(app));
  int x = placed_offset(app, "-x"), y = placed_offset(app, "-y");
  if (horizontal)
    x = scrolled_offset(args, x, content_width, v.width);
  else
    y = scrolled_offset(args, y, content_height, v.height);
  lay_out(app, width, height, x, y);
}

bool scroll_bars_shown(app::App& app) {
  return app.tk.call({"winfo", "ismapped", w::xscroll}) == "1" || app.tk.call({"winfo", "ismapped", w::yscroll}) == "1";
}

// The offset that brings [start, start + size) into a view of `view` pixels
// at `offset`, moving as little as it can; a span larger than the view shows
// its start.
int offset_showing(int offset, int start, int size, int view) {
  if (start + size > offset + view) offset = start + size - view;
  return std::min(offset, start);
}

// A widget that takes the focus (by the Tab key, say) is scrolled into view.
void show_focus(app::App& app, const std::string& widget) {
  if (widget == w::root || app.tk.call({"winfo", "toplevel", widget}) != w::root) return;
  if (!scroll_bars_shown(app)) return;
  const int width = window_size(app, "width"), height = window_size(app, "height");
  const Viewport v = viewport(width, height, bar_thickness(app));
  auto at = [&](const char* what, const std::string& path) { return to_int(app.tk.call({"winfo", what, path})); };
  const int left = at("rootx", widget) - at("rootx", w::content), top = at("rooty", widget) - at("rooty", w::content);
  lay_out(app, width, height, offset_showing(placed_offset(app, "-x"), left, at("width", widget), v.width),
          offset_showing(placed_offset(app, "-y"), top, at("height", widget), v.height));
}

// Widgets whose own bindings turn the wheel keep it: scroll bars, and a text
// or list that has more than it shows that way.
bool wheel_is_the_widgets(app::App& app, const std::string& widget, bool horizontal) {
  const std::string kind = app.tk.call({"winfo", "class", widget});
  if (kind == "Scrollbar" || kind == "TScrollbar") return true;
  if (kind != "Text" && kind != "Listbox") return false;
  const tk::Words view = tk::split_list(app.tk, app.tk.call({widget, horizontal ? "xview" : "yview"}));
  return view.size() == 2 && (to_double(view[0]) > 0.0 || to_double(view[1]) < 1.0);
}

// Turns the wheel by `notches` (positive: down, or right) over `widget`: the
// contents scroll when the window shows them in part.
void wheel(app::App& app, const std::string& widget, int notches, bool horizontal) {
  if (notches == 0 || !scroll_bars_shown(app) || wheel_is_the_widgets(app, widget, horizontal)) return;
  scroll(app, horizontal, {"scroll", std::to_string(notches * wheel_units), "units"});
}

// The notches of a <MouseWheel> delta: multiples of 120 where the wheel has
// notches, smaller steps on a trackpad; up (positive) scrolls back.
int notches_of(int delta) {
  if (delta >= 120 || delta <= -120) return -delta / 120;
  return delta > 0 ? -1 : delta < 0 ? 1 : 0;
}

void bind_wheel(app::App& app) {
  const std::string turned = app.command(
      "tarvek_wheel",
      [&app](const tk::Args& a) {
        if (app.tk.call({"winfo", "exists", a[0]}) != "1") return;
        wheel(app, a[0], a[1] == "delta" ? notches_of(to_int(a[2])) : to_int(a[2]), a[3] == "1");
      },
      4, 4);
  // Bound to the main window, so they reach every widget in it and no other
  // window; X11 gives the wheel as buttons 4 and 5, Shift turns it sideways.
  const struct {
    const char* event;
    const char* kind;
    const char* amount;
    const char* horizontal;
  } bindings[] = {{"<MouseWheel>", "delta", "%D", "0"}, {"<Shift-MouseWheel>", "delta", "%D", "1"},
                  {"<Button-4>", "notches", "-1", "0"},  {"<Button-5>", "notches", "1", "0"},
                  {"<Shift-Button-4>", "notches", "-1", "1"}, {"<Shift-Button-5>", "notches", "1", "1"}};
  for (const auto& b : bindings)
    app.tk.call({"bind", w::root, b.event, turned + " %W " + b.kind + " " + b.amount + " " + b.horizontal});
}

// Every widget the window's geometry managers show in it goes into the
// contents frame, where it keeps its place; the frame lies beneath them all.
void move_into_content(app::App& app) {
  app.tk.call({"frame", w::content, "-borderwidth", "0", "-highlightthickness", "0"});
  app.tk.call({"lower", w::content});
  for (const char* manager : {"grid", "pack", "place"})
    for (const std::string& widget : tk::split_list(app.tk, app.tk.call({manager, "slaves", w::root})))
      if (widget != w::content) app.tk.call({manager, "configure", widget, "-in", w::content});
}

}  // namespace

void fit_to_screen(app::App& app) {
  move_into_content(app);
  const std::string xview = app.command("tarvek_xview", [&app](const tk::Args& a) { scroll(app, true, a); }, 1);
  const std::string yview = app.command("tarvek_yview", [&app](const tk::Args& a) { scroll(app, false, a); }, 1);
  app.tk.call({"ttk::scrollbar", w::xscroll, "-orient", "horizontal", "-command", xview});
  app.tk.call({"ttk::scrollbar", w::yscroll, "-orient", "vertical", "-command", yview});
  app.tk.call({"frame", w::scroll_corner});

  const int screen_width = to_int(app.tk.call({"winfo", "screenwidth", w::root}));
  const int screen_height = to_int(app.tk.call({"winfo", "screenheight", w::root}));
  const WindowPlan plan = plan_window(screen_width, screen_height, bar_thickness(app));
  app.tk.call({"wm", "geometry", w::root,
               std::to_string(plan.width) + "x" + std::to_string(plan.height) + "+" + std::to_string(plan.x) + "+" +
                   std::to_string(plan.y)});
  const char* resizable = plan.scrolled ? "1" : "0";
  app.tk.call({"wm", "resizable", w::root, resizable, resizable});
  if (plan.scrolled) {
    const int bar = bar_thickness(app);
    app.tk.call({"wm", "minsize", w::root, "240", "160"});
    app.tk.call({"wm", "maxsize", w::root, std::to_string(content_width + bar), std::to_string(content_height + bar)});
  }
  // Every change of the window's size lays the contents out again; the
  // binding of "." also sees its children's events, which it passes over.
  const std::string resized = app.command(
      "tarvek_window_resized",
      [&app](const tk::Args& a) {
        if (a[0] == w::root) lay_out(app, to_int(a[1]), to_int(a[2]), placed_offset(app, "-x"), placed_offset(app, "-y"));
      },
      3, 3);
  app.tk.call({"bind", w::root, "<Configure>", resized + " %W %w %h"});
  const std::string focused = app.command("tarvek_show_focus", [&app](const tk::Args& a) { show_focus(app, a[0]); }, 1, 1);
  app.tk.call({"bind", w::root, "<FocusIn>", focused + " %W"});
  bind_wheel(app);
  lay_out(app, plan.width, plan.height, 0, 0);
}

}  // namespace tarvek::shell
