// Server pixels: 32-bit pixel rows where the X server can copy them from: a
// shared memory segment (MIT-SHM, a server on this machine), else a pixmap
// sent over the connection. Used by the pixel image's instances.
// Guarantees: what fails on the server is trapped, never an X error that ends
// the program; every X resource and shared segment is freed with the object.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

namespace tarvek::tk {

// Native-endian 0xAARRGGBB words, `stride_px` words per row.
struct PixelRows {
  const std::uint32_t* words = nullptr;
  int width = 0, height = 0, stride_px = 0;
};

class ServerPixels {
 public:
  // Whether such words are pixels of `visual` as they are: 24-bit TrueColor,
  // masks 0xff0000, 0xff00 and 0xff, 32 bits per pixel.
  static bool takes_argb32(Display* display, Visual* visual, int depth);

  ServerPixels() = default;
  ~ServerPixels();
  ServerPixels(const ServerPixels&) = delete;
  ServerPixels& operator=(const ServerPixels&) = delete;

  // Takes a copy of `rows` for drawables like `like` (a window of `visual`
  // and `depth`, or a pixmap of its kind); false when they cannot show the
  // words as they are.
  bool upload(Display* display, Drawable like, Visual* visual, int depth, const PixelRows& rows);
  // Draws the rectangle at (x, y) of the copy at (to_x, to_y) of `to`.
  void copy_to(Drawable to, int x, int y, int width, int height, int to_x, int to_y);

 private:
  bool make_gc(Drawable like, int depth);
  bool fill_shared(Visual* visual, int depth, const PixelRows& rows);
  bool attach_shared(Visual* visual, int depth, int width, int height);
  bool put_pixmap(Drawable like, Visual* visual, int depth, const PixelRows& rows);
  void release_shared();
  void release_pixmap();
  void release();

  Display* display_ = nullptr;
  GC gc_ = nullptr;
  int gc_depth_ = 0;
  // The segment the copy is in, kept for the next upload of the same size.
  struct Shared;
  Shared* shared_ = nullptr;
  bool shared_refused_ = false;  // the server would not attach one
  // Or the pixmap it is in.
  Pixmap pixmap_ = 0;
  int pixmap_width_ = 0, pixmap_height_ = 0, pixmap_depth_ = 0;
};

}  // namespace tarvek::tk
