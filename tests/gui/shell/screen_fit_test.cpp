// The main window's plan for screens of every size, and the view a window
// smaller than its contents shows, against values worked out by hand from
// the contents' 1024 x 860 pixels, the 100 pixels kept free for the menu bar,
// title bar and a panel, and 15-pixel scroll bars.
#include <gtest/gtest.h>

#include "shell/screen_fit.h"

namespace shell = tarvek::shell;

namespace {

constexpr int bar = 15;

TEST(ScreenFit, TheWindowIsWholeOnScreensWithRoomAndScrolledOnSmallerOnes) {
  struct Row {
    const char* what;
    int ws, hs;
    shell::WindowPlan plan;
  };
  const Row rows[] = {
      {"full HD: centred", 1920, 1080, {1024, 860, 448, 110, false}},
      {"1280 x 1024", 1280, 1024, {1024, 860, 128, 82, false}},
      {"just room: half pixels truncated", 1025, 961, {1024, 860, 0, 50, false}},
      {"one pixel short", 1280, 959, {1039, 859, 120, 0, true}},
      {"1366 x 768: the vertical bar beside the whole width", 1366, 768, {1039, 668, 163, 0, true}},
      {"1280 x 720", 1280, 720, {1039, 620, 120, 0, true}},
      {"1024 x 768: both bars", 1024, 768, {1024, 668, 0, 0, true}},
      {"narrow and tall: the horizontal bar under the whole height", 1000, 1200, {1000, 875, 0, 112, true}},
      {"800 x 600", 800, 600, {800, 500, 0, 0, true}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const shell::WindowPlan p = shell::plan_window(r.ws, r.hs, bar);
    EXPECT_EQ(p.width, r.plan.width);
    EXPECT_EQ(p.height, r.plan.height);
    EXPECT_EQ(p.x, r.plan.x);
    EXPECT_EQ(p.y, r.plan.y);
    EXPECT_EQ(p.scrolled, r.plan.scrolled);
  }
}

TEST(ScreenFit, AScrollBarTakesRoomThatMayCallForTheOther) {
  struct Row {
    const char* what;
    int width, height;
    shell::Viewport view;
  };
  const Row rows[] = {
      {"the contents' size", 1024, 860, {1024, 860, false, false}},
      {"larger", 1100, 900, {1100, 900, false, false}},
      {"lower, with room for the vertical bar", 1039, 668, {1024, 668, false, true}},
      {"lower, without it", 1024, 668, {1009, 653, true, true}},
      {"narrower, with room for the horizontal bar", 1000, 875, {1000, 860, true, false}},
      {"narrower, without it", 1000, 870, {985, 855, true, true}},
      {"a little lower: its bar makes it narrower too", 1030, 850, {1015, 835, true, true}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const shell::Viewport v = shell::viewport(r.width, r.height, bar);
    EXPECT_EQ(v.width, r.view.width);
    EXPECT_EQ(v.height, r.view.height);
    EXPECT_EQ(v.x_bar, r.view.x_bar);
    EXPECT_EQ(v.y_bar, r.view.y_bar);
  }
}

TEST(ScreenFit, OffsetsShowNothingBeyondTheContents) {
  EXPECT_EQ(shell::clamp_offset(-5, 1024, 1009), 0);
  EXPECT_EQ(shell::clamp_offset(10, 1024, 1009), 10);
  EXPECT_EQ(shell::clamp_offset(20, 1024, 1009), 15);
  EXPECT_EQ(shell::clamp_offset(50, 1024, 1100), 0);  // a view larger than the contents
}

}  // namespace
