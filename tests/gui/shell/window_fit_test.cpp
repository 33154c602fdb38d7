// The main window on a screen of any resolution: everything of the right-hand
// panel and of both figure toolbars shows inside the fixed 1024 x 860 window,
// and the longest readout of each view fits its label. CTest runs this binary
// once per resolution, each on its own Xvfb (window_fit_test.sh).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/widgets.h"
#include "plots/figure_view.h"
#include "shell/run_control.h"
#include "support/gui_fixture.h"

namespace tarvek::app {
namespace {

using testing::GuiFixture;

class WindowFit : public GuiFixture {
 protected:
  int number(std::initializer_list<std::string_view> words) { return std::stoi(call(words)); }

  // `root` and every widget below it that a geometry manager shows inside
  // the main window (menus are windows of their own).
  void collect(const std::string& root, std::vector<std::string>& out) {
    if (call({"winfo", "manager", root}).empty() || call({"winfo", "toplevel", root}) != ".") return;
    out.push_back(root);
    for (const std::string& child : tk::split_list(tk(), call({"winfo", "children", root})))
      collect(child, out);
  }

  app::FigurePage& view(int i) { return app().figure_page(i); }
};

TEST_F(WindowFit, RightPanelAndToolbarsLieInsideTheWindow) {
  press_plot();  // the figure pages and their toolbars come with the first run
  ASSERT_EQ(app().state.situation, 1);
  call({"update"});
  EXPECT_LE(number({"winfo", "reqwidth", w::content}), 1024);
  EXPECT_LE(number({"winfo", "reqheight", w::content}), 860);
  ASSERT_EQ(number({"winfo", "width", "."}), 1024);
  ASSERT_EQ(number({"winfo", "height", "."}), 860);
  // A screen with room for the window shows it whole: fixed, without scroll bars.
  EXPECT_EQ(call({"wm", "resizable", "."}), "0 0");
  EXPECT_EQ(call({"winfo", "ismapped", w::xscroll}), "0");
  EXPECT_EQ(call({"winfo", "ismapped", w::yscroll}), "0");
  const int left = number({"winfo", "rootx", "."}), top = number({"winfo", "rooty", "."});
  // Nor has the wheel anything to scroll.
  for (const char* event : {"<Button-5>", "<ButtonRelease-5>", "<Shift-Button-5>", "<ButtonRelease-5>"})
    call({"event", "generate", w::Plot_button, event});
  call({"event", "generate", w::Plot_button, "<MouseWheel>", "-delta", "-120"});
  call({"update"});
  EXPECT_EQ(number({"winfo", "rootx", w::content}), left);
  EXPECT_EQ(number({"winfo", "rooty", w::content}), top);

  std::vector<std::string> widgets;
  collect(w::rightside_screen, widgets);
  collect(view(0).toolbar, widgets);
  collect(view(1).toolbar, widgets);
  ASSERT_GT(widgets.size(), 40u);
  // Both pages are shown in turn: the notebook maps only the current one.
  for (const char* page : {"0", "1"}) {
    call({w::graph_screen, "select", page});
    call({"update"});
    for (const std::string& widget : widgets) {
      if (call({"winfo", "ismapped", call({"winfo", "parent", widget})}) != "1") continue;
      EXPECT_EQ(call({"winfo", "ismapped", widget}), "1") << widget << " has no room";
      const int x = number({"winfo", "rootx", widget}) - left, y = number({"winfo", "rooty", widget}) - top;
      const int width = number({"winfo", "width", widget}), height = number({"winfo", "height", widget});
      EXPECT_GE(x, 0) << widget;
      EXPECT_GE(y, 0) << widget;
      EXPECT_LE(x + width, 1024) << widget << " ends at x " << x + width;
      EXPECT_LE(y + height, 860) << widget << " ends at y " << y + height;
      // Pack and grid give a widget less than it asks for only when room runs
      // out; the placer sizes its widgets itself.
      if (call({"winfo", "manager", widget}) == "place") continue;
      EXPECT_GE(width, number({"winfo", "reqwidth", widget})) << widget << " is narrower than it asks";
      EXPECT_GE(height, number({"winfo", "reqheight", widget})) << widget << " is lower than it asks";
    }
  }
}

// The widest text a readout of `text`'s form can show: every digit after a
// decimal point the font's widest digit, every leading digit the wider of 0
// and 1 (the values lie in 0 ... 1).
std::string widest_form(const std::string& text, const std::function<int(const std::string&)>& width) {
  char widest = '0';
  for (char d = '1'; d <= '9'; ++d)
    if (width(std::string(1, d)) > width(std::string(1, widest))) widest = d;
  const char leading = width("1") > width("0") ? '1' : '0';
  std::string out = text;
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (out[k] < '0' || out[k] > '9') continue;
    const bool after_point = k > 0 && (out[k - 1] == '.' || (out[k - 1] >= '0' && out[k - 1] <= '9'));
    out[k] = after_point ? widest : leading;
  }
  return out;
}

TEST_F(WindowFit, TheLongestReadoutOfEveryViewFitsItsLabel) {
  press_plot();
  ASSERT_EQ(app().state.situation, 1);
  for (const char* style : {"earth", "med", "math"}) {
    shell::toggle_view(app(), style);
    settle();
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(std::string(style) + " view, figure " + std::to_string(i + 1));
      call({w::graph_screen, "select", std::to_string(i)});
      settle();
      // The pointer on the square's corner reads 1.0000 and 0.0000.
      const figure::Point corner = view(i).layout.transform.to_pixel({1.0, 0.0});
      call({"event", "generate", view(i).canvas, "<Motion>", "-x", std::to_string(static_cast<int>(corner.x) - 1),
            "-y", std::to_string(static_cast<int>(corner.y) - 1)});
      const std::string label = view(i).readout_label;
      const std::string shown = call({label, "cget", "-text"});
      ASSERT_FALSE(shown.empty());
      const std::string font = call({label, "cget", "-font"});
      auto width = [&](const std::string& text) { return number({"font", "measure", font, text}); };
      const std::string longest = widest_form(shown, width);
      call({label, "configure", "-text", longest});
      call({"update"});
      EXPECT_GE(number({"winfo", "width", label}), width(longest)) << longest;
      const std::string save = view(i).toolbar + ".save";
      EXPECT_GE(number({"winfo", "x", label}), number({"winfo", "x", save}) + number({"winfo", "width", save}))
          << "the readout runs under the tools";
    }
  }
}

}  // namespace
}  // namespace tarvek::app
