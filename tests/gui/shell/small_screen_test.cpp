// The main window on a screen lower or narrower than its contents: it starts
// with its menus and all of it on the screen, and every control of the
// right-hand panel, the strip under the figures and both figure toolbars can
// be brought into view with the scroll bars. CTest runs this binary once per
// screen size, each on its own Xvfb (window_fit_test.sh).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/widgets.h"
#include "support/gui_fixture.h"

namespace tarvek::app {
namespace {

using testing::GuiFixture;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool holds(const Rect& r) const {
    return r.x >= x && r.y >= y && r.x + r.width <= x + width && r.y + r.height <= y + height;
  }
};

class SmallScreen : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    press_plot();  // the figure pages and their toolbars come with the first run
    ASSERT_EQ(app().state.situation, 1);
    call({"update"});
    screen = {0, 0, number({"winfo", "screenwidth", "."}), number({"winfo", "screenheight", "."})};
    ASSERT_LT(screen.height, 960) << "a screen with room for the whole window";
  }

  int number(std::initializer_list<std::string_view> words) { return std::stoi(call(words)); }
  Rect on_screen(const std::string& widget) {
    return {number({"winfo", "rootx", widget}), number({"winfo", "rooty", widget}),
            number({"winfo", "width", widget}), number({"winfo", "height", widget})};
  }
  bool shown(const char* widget) { return call({"winfo", "ismapped", widget}) == "1"; }

  // The part of the window the contents show in: beside the scroll bars.
  Rect view() {
    Rect r = on_screen(".");
    if (shown(w::yscroll)) r.width -= number({"winfo", "width", w::yscroll});
    if (shown(w::xscroll)) r.height -= number({"winfo", "height", w::xscroll});
    return r;
  }

  // Moves a scroll bar as a drag of its slider does.
  void move(const char* bar, double fraction) {
    call({call({bar, "cget", "-command"}), "moveto", std::to_string(fraction)});
    call({"update"});
  }

  // The controls: every widget below `root` that no other widget is shown in
  // (menus are windows of their own).
  void collect(const std::string& root, std::vector<std::string>& out) {
    if (call({"winfo", "manager", root}).empty() || call({"winfo", "toplevel", root}) != ".") return;
    const auto children = tk::split_list(tk(), call({"winfo", "children", root}));
    bool leaf = true;
    for (const std::string& child : children)
      if (!call({"winfo", "manager", child}).empty() && call({"winfo", "toplevel", child}) == ".") leaf = false;
    if (leaf) out.push_back(root);
    for (const std::string& child : children) collect(child, out);
  }

  Rect screen;
};

TEST_F(SmallScreen, TheWholeWindowStartsOnTheScreen) {
  int width = 0, height = 0, x = 0, y = 0;
  const std::string geometry = call({"wm", "geometry", "."});
  ASSERT_EQ(std::sscanf(geometry.c_str(), "%dx%d+%d+%d", &width, &height, &x, &y), 4) << geometry;
  // The menu bar lies above the window's inside, from the corner (x, y) on.
  const Rect inside = on_screen(".");
  EXPECT_GE(x, 0);
  EXPECT_GE(y, 0);
  EXPECT_LE(y, inside.y);
  EXPECT_TRUE(screen.holds(inside)) << geometry;
  EXPECT_EQ(call({"wm", "resizable", "."}), "1 1");
  // A screen wide enough for the contents and a bar needs no horizontal bar.
  if (screen.width >= 1024 + number({"winfo", "reqwidth", w::yscroll})) {
    EXPECT_FALSE(shown(w::xscroll));
  }
  EXPECT_TRUE(shown(w::yscroll));
}

TEST_F(SmallScreen, EveryControlCanBeScrolledIntoView) {
  const std::string toolbars[] = {app().figure_page(0).toolbar, app().figure_page(1).toolbar};
  // Named ones first: they must be among the controls reached.
  std::vector<std::string> targets{w::Plot_button, w::output_screen, toolbars[0], toolbars[1]};
  for (const std::string& root : {std::string(w::rightside_screen), std::string(w::extra_margin), toolbars[0],
                                  toolbars[1]})
    collect(root, targets);
  ASSERT_GT(targets.size(), 40u);

  std::map<std::string, bool> reached;
  for (const std::string& t : targets) reached[t] = false;
  for (const char* page : {"0", "1"}) {
    call({w::graph_screen, "select", page});
    for (double fx : {0.0, 0.5, 1.0})
      for (double fy : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        if (shown(w::xscroll)) move(w::xscroll, fx);
        move(w::yscroll, fy);
        const Rect visible = view();
        ASSERT_TRUE(screen.holds(visible));
        for (const std::string& t : targets)
          if (call({"winfo", "ismapped", t}) == "1" && visible.holds(on_screen(t))) reached[t] = true;
      }
  }
  for (const auto& [widget, seen] : reached) EXPECT_TRUE(seen) << widget << " never comes into view whole";
}

// A control reached by the keyboard comes into view with the focus, from
// either end of the contents.
TEST_F(SmallScreen, AControlTakingTheFocusIsScrolledIntoView) {
  const std::pair<const char*, double> rows[] = {
      {w::graph_interpretation_button, 0.0},  // under the figures, the view at the top
      {w::Positives_entry, 1.0},              // at the top, the view at the bottom
      {w::Plot_button, 1.0},
  };
  call({"focus", "-force", "."});
  for (const auto& [widget, from] : rows) {
    SCOPED_TRACE(widget);
    if (shown(w::xscroll)) move(w::xscroll, from);
    move(w::yscroll, from);
    call({"focus", widget});
    call({"update"});
    EXPECT_EQ(call({"focus"}), widget);
    EXPECT_TRUE(view().holds(on_screen(widget)));
  }
}

// The wheel over any widget that has no use for it scrolls the contents:
// X11's buttons 4 and 5, the <MouseWheel> of other systems, Shift sideways;
// at either end the contents stay where they are.
TEST_F(SmallScreen, TheWheelScrollsTheContents) {
  call({"wm", "geometry", ".", "600x400"});  // both bars, on every screen
  call({"update"});
  ASSERT_TRUE(shown(w::xscroll) && shown(w::yscroll));
  move(w::xscroll, 0.0);
  move(w::yscroll, 0.0);
  auto turn = [&](const std::string& widget, const std::vector<std::string>& event) {
    std::vector<std::string> words{"event", "generate", widget};
    words.insert(words.end(), event.begin(), event.end());
    tk().call(words);
    if (event[0].find("Button") != std::string::npos) {
      words[3].replace(words[3].find("Button"), 6, "ButtonRelease");
      tk().call(words);
    }
    call({"update"});
  };
  const struct {
    const char* what;
    std::vector<std::string> event;
    int dx, dy;  // how the contents move on the screen
  } rows[] = {
      {"button 5: down", {"<Button-5>"}, 0, -60},
      {"button 5 again", {"<Button-5>"}, 0, -60},
      {"button 4: back up", {"<Button-4>"}, 0, 60},
      {"a notch down", {"<MouseWheel>", "-delta", "-120"}, 0, -60},
      {"two notches up", {"<MouseWheel>", "-delta", "240"}, 0, 120},
      {"up at the top", {"<Button-4>"}, 0, 0},
      {"Shift, button 5: right", {"<Shift-Button-5>"}, -60, 0},
      {"Shift, a notch left", {"<Shift-MouseWheel>", "-delta", "120"}, 60, 0},
      {"Shift, left at the left edge", {"<Shift-Button-4>"}, 0, 0},
  };
  Rect before = on_screen(w::content);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    turn(w::Plot_button, r.event);
    const Rect after = on_screen(w::content);
    EXPECT_EQ(after.x - before.x, r.dx);
    EXPECT_EQ(after.y - before.y, r.dy);
    before = after;
  }
}

TEST_F(SmallScreen, AResizedWindowShowsTheScrollBarsItNeedsAndNoSpaceBeyondTheContents) {
  const Rect content = on_screen(w::content);
  EXPECT_EQ(content.width, 1024);
  EXPECT_EQ(content.height, 860);
  struct Row {
    const char* size;
    bool x_bar, y_bar;
  };
  const Row rows[] = {
      {"500x400", true, true},
      {"1024x400", true, true},  // the vertical bar narrows the view below the contents' width
      {"500x860", true, true},
      {"1024x860", false, false},
      {"600x400", true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.size);
    call({"wm", "geometry", ".", r.size});
    call({"update"});
    EXPECT_EQ(shown(w::xscroll), r.x_bar);
    EXPECT_EQ(shown(w::yscroll), r.y_bar);
    // Scrolled to the far end, the contents' far corner meets the view's.
    if (r.x_bar) move(w::xscroll, 1.0);
    if (r.y_bar) move(w::yscroll, 1.0);
    const Rect v = view(), c = on_screen(w::content);
    EXPECT_EQ(c.x + c.width, r.x_bar ? v.x + v.width : c.x + 1024);
    EXPECT_EQ(c.y + c.height, r.y_bar ? v.y + v.height : c.y + 860);
    // Without bars the contents sit at the window's corner, wherever they were scrolled.
    if (!r.x_bar) {
      EXPECT_EQ(c.x, v.x);
    }
    if (!r.y_bar) {
      EXPECT_EQ(c.y, v.y);
    }
  }
}

}  // namespace
}  // namespace tarvek::app
