/*
 * Checks ViewStack as a browser-like history of plot views: a position moves back and forward over
 * stored views, and a push adds one after the position and drops those ahead. Going home is itself
 * a push of the home view, so it can be undone with back, and pushing the view already shown
 * leaves the history alone.
 */
#include "analysis/view_stack.h"

#include <gtest/gtest.h>

namespace tarvek::analysis {
namespace {

using figure::ViewLimits;

// The unit square is also the home of a default ViewStack. The other views differ from it and from
// each other, so landing on a wrong entry shows up.
const ViewLimits kHome{{0.0, 1.0}, {0.0, 1.0}};
const ViewLimits kA{{0.2, 0.6}, {0.3, 0.9}};
const ViewLimits kB{{0.3, 0.4}, {0.5, 0.6}};
const ViewLimits kC{{0.1, 0.2}, {0.7, 0.8}};

// Exact comparison is enough, because the tests expect the very limits that were pushed.
bool same(const ViewLimits& a, const ViewLimits& b) {
  return a.x.lo == b.x.lo && a.x.hi == b.x.hi && a.y.lo == b.y.lo && a.y.hi == b.y.hi;
}

// A walk through the toolbar's buttons; after each step the current view and
// which of Back and Forward are enabled.
TEST(ViewStack, ZoomZoomBackForwardHomeAndZoomAfterBack) {
  enum class Do { zoom_a, zoom_b, zoom_c, back, forward, home };
  struct Step {
    const char* name;
    Do action;
    const ViewLimits& view;
    bool can_back, can_forward;
  };
  // All rows act on one stack, so their order matters. The history grows to home, A, B, home; two
  // steps back reach A, and zooming to C there leaves home, A, C.
  const Step steps[] = {
      {"zoom", Do::zoom_a, kA, true, false},
      {"zoom again", Do::zoom_b, kB, true, false},
      {"back", Do::back, kA, true, true},
      {"forward", Do::forward, kB, true, false},
      {"forward at the end does nothing", Do::forward, kB, true, false},
      {"home pushes the full square", Do::home, kHome, true, false},
      {"back from home returns to the zoom", Do::back, kB, true, true},
      {"back", Do::back, kA, true, true},
      {"zoom after back drops the views ahead", Do::zoom_c, kC, true, false},
      {"back", Do::back, kA, true, true},
      {"back to the start", Do::back, kHome, false, true},
      {"back at the start does nothing", Do::back, kHome, false, true},
      {"home at home keeps the views ahead", Do::home, kHome, false, true},
      {"forward", Do::forward, kA, true, true},
  };
  ViewStack stack;
  EXPECT_TRUE(same(stack.current(), kHome));
  EXPECT_FALSE(stack.can_back());
  EXPECT_FALSE(stack.can_forward());
  for (const Step& s : steps) {
    switch (s.action) {
      case Do::zoom_a: stack.push(kA); break;
      case Do::zoom_b: stack.push(kB); break;
      case Do::zoom_c: stack.push(kC); break;
      case Do::back: stack.back(); break;
      case Do::forward: stack.forward(); break;
      case Do::home: stack.home(); break;
    }
    EXPECT_TRUE(same(stack.current(), s.view)) << s.name;
    EXPECT_EQ(stack.can_back(), s.can_back) << s.name;
    EXPECT_EQ(stack.can_forward(), s.can_forward) << s.name;
  }
}

// After back, A lies ahead of home. Pushing home again must not cut A off, as a push of a new view
// would. On a fresh stack both moves report false.
TEST(ViewStack, AZoomToTheCurrentViewChangesNothing) {
  ViewStack stack;
  stack.push(kA);
  stack.back();
  stack.push(kHome);
  EXPECT_FALSE(stack.can_back());
  EXPECT_TRUE(stack.can_forward()) << "the view ahead stays";
  EXPECT_FALSE(ViewStack().back());
  EXPECT_FALSE(ViewStack().forward());
}

TEST(ViewStack, StartsAtTheGivenHome) {
  ViewStack stack(kB);
  EXPECT_TRUE(same(stack.current(), kB));
  EXPECT_TRUE(same(stack.home_view(), kB));
  stack.push(kA);
  // Home means the view given at construction, not the unit square.
  stack.home();
  EXPECT_TRUE(same(stack.current(), kB));
}

}  // namespace
}  // namespace tarvek::analysis
