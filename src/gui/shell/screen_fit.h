// Screen fit: the main window's size and place on the screen, and the frame
// that scrolls its contents when the window is smaller than they are. Used by start-up.
// Guarantees: the window's top-left corner, and so its title bar and menus, lies on the screen; on a screen too small
// for the contents the window may be resized, and scroll bars shown only when needed bring every control into view.
#pragma once

#include "app/app.h"

namespace tarvek::shell {

// The contents' size in pixels: the window's size on a screen with room for it.
inline constexpr int content_width = 1024;
inline constexpr int content_height = 860;
// The screen's height kept free for the menu bar, the title bar and a desktop
// panel; a screen with less room than this besides the contents gets the
// scrolled window.
inline constexpr int frame_room = 100;

struct WindowPlan {
  int width = 0, height = 0;  // of the window's inside, without the menu bar
  int x = 0, y = 0;           // its top-left corner (of the title bar under a window manager)
  bool scrolled = false;      // resizable, with the contents in the scrolled frame
};

// The window for a screen of `screen_width` x `screen_height` pixels, with
// scroll bars `bar` pixels thick. A screen with room for the contents gets
// them whole, centred (offsets truncated toward zero) and never resized; a
// smaller one gets the largest window it has room for, at most the contents
// and the scroll bars they then need. Offsets are never negative.
WindowPlan plan_window(int screen_width, int screen_height, int bar);

// What of the contents a window of `width` x `height` shows, and which scroll
// bars it needs: a bar takes room from the other direction, which may then
// need its own.
struct Viewport {
  int width = 0, height = 0;
  bool x_bar = false, y_bar = false;
};
Viewport viewport(int width, int height, int bar);

// An offset of the contents' left (top) edge that shows no space beyond
// them: 0 ... content - view, or 0 when the view holds them whole.
int clamp_offset(int offset, int content, int view);

// Moves the window's contents into the scrolled frame, sizes and places the
// window for its screen and installs the scroll bars; a widget that takes the
// focus is scrolled into view. Start-up calls it once every widget of the
// main window exists.
void fit_to_screen(app::App& app);

}  // namespace tarvek::shell
