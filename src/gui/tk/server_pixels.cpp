#include "tk/server_pixels.h"

#include <tk.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>

namespace tarvek::tk {

struct ServerPixels::Shared {
  XShmSegmentInfo info{};
  XImage* image = nullptr;
  unsigned long last_put = 0;  // the request that last read the segment
};

namespace {

constexpr int native_byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

// The words' own layout: a visual of another kind needs a photo's conversion.
bool argb32_visual(const Visual* visual, int depth) {
  return visual != nullptr && depth == 24 && visual->c_class == TrueColor && visual->red_mask == 0xff0000 &&
         visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
}

int ignore_error(ClientData, XErrorEvent*) { return 0; }

int count_error(ClientData errors, XErrorEvent*) {
  ++*static_cast<int*>(errors);
  return 0;
}

// Keeps the errors of the requests made in its life from ending the program
// (a pixmap the server has no memory for): they only leave the figure unshown.
class IgnoredErrors {
 public:
  explicit IgnoredErrors(Display* display) : handler_(Tk_CreateErrorHandler(display, -1, -1, -1, ignore_error, nullptr)) {}
  ~IgnoredErrors() { Tk_DeleteErrorHandler(handler_); }
  IgnoredErrors(const IgnoredErrors&) = delete;
  IgnoredErrors& operator=(const IgnoredErrors&) = delete;

 private:
  Tk_ErrorHandler handler_;
};

void destroy_image(XImage* image) {
  image->data = nullptr;  // not Xlib's to free
  XDestroyImage(image);
}

void copy_rows(char* to, int to_pitch, const PixelRows& rows) {
  const std::size_t row_bytes = static_cast<std::size_t>(rows.width) * 4;
  for (int y = 0; y < rows.height; ++y)
    std::memcpy(to + static_cast<std::size_t>(y) * static_cast<std::size_t>(to_pitch),
                rows.words + static_cast<std::size_t>(y) * static_cast<std::size_t>(rows.stride_px), row_bytes);
}

}  // namespace

bool ServerPixels::takes_argb32(Display* display, Visual* visual, int depth) {
  if (!argb32_visual(visual, depth)) return false;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool found = false;
  for (int k = 0; k < count; ++k)
    if (formats[k].depth == depth) found = formats[k].bits_per_pixel == 32;
  if (formats != nullptr) XFree(formats);
  return found;
}

ServerPixels::~ServerPixels() { release(); }

bool ServerPixels::upload(Display* display, Drawable like, Visual* visual, int depth, const PixelRows& rows) {
  if (!argb32_visual(visual, depth) || rows.width <= 0 || rows.height <= 0) return false;
  if (display != display_) {
    release();
    display_ = display;
  }
  const IgnoredErrors trap(display);
  if (!make_gc(like, depth)) return false;
  if (fill_shared(visual, depth, rows)) {
    release_pixmap();
    return true;
  }
  release_shared();
  return put_pixmap(like, visual, depth, rows);
}

void ServerPixels::copy_to(Drawable to, int x, int y, int width, int height, int to_x, int to_y) {
  if (display_ == nullptr) return;
  const IgnoredErrors trap(display_);
  if (shared_ != nullptr) {
    shared_->last_put = NextRequest(display_);
    XShmPutImage(display_, to, gc_, shared_->image, x, y, to_x, to_y, static_cast<unsigned>(width),
                 static_cast<unsigned>(height), False);
  } else if (pixmap_ != 0) {
    XCopyArea(display_, pixmap_, to, gc_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), to_x,
              to_y);
  }
}

bool ServerPixels::make_gc(Drawable like, int depth) {
  if (gc_ != nullptr && depth == gc_depth_) return true;
  if (gc_ != nullptr) XFreeGC(display_, gc_);
  XGCValues values{};
  values.graphics_exposures = False;  // the copy has no hidden parts to report
  gc_ = XCreateGC(display_, like, GCGraphicsExposures, &values);
  gc_depth_ = depth;
  return gc_ != nullptr;
}

bool ServerPixels::fill_shared(Visual* visual, int depth, const PixelRows& rows) {
  if (shared_ != nullptr && (shared_->image->width != rows.width || shared_->image->height != rows.height ||
                             shared_->image->depth != depth))
    release_shared();
  if (shared_ == nullptr && !attach_shared(visual, depth, rows.width, rows.height)) return false;
  // The server may still be reading the segment for an earlier drawing.
  if (LastKnownRequestProcessed(display_) < shared_->last_put) XSync(display_, False);
  copy_rows(shared_->image->data, shared_->image->bytes_per_line, rows);
  return true;
}

bool ServerPixels::attach_shared(Visual* visual, int depth, int width, int height) {
  if (shared_refused_) return false;
  // Only a server on this machine can attach the segment, and it reads the
  // words in its own byte order.
  if (!XShmQueryExtension(display_) || ImageByteOrder(display_) != native_byte_order) {
    shared_refused_ = true;
    return false;
  }
  auto s = std::make_unique<Shared>();
  s->image = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &s->info,
                             static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (s->image == nullptr) return false;
  if (s->image->bits_per_pixel != 32) {
    destroy_image(s->image);
    return false;
  }
  const std::size_t bytes = static_cast<std::size_t>(s->image->bytes_per_line) * static_cast<std::size_t>(height);
  s->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (s->info.shmid < 0) {
    destroy_image(s->image);
    return false;  // no segment to be had now: sent over the connection instead
  }
  void* address = shmat(s->info.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(s->info.shmid, IPC_RMID, nullptr);
    destroy_image(s->image);
    return false;
  }
  s->info.shmaddr = s->image->data = static_cast<char*>(address);
  s->info.readOnly = True;
  int errors = 0;
  Tk_ErrorHandler handler = Tk_CreateErrorHandler(display_, -1, -1, -1, count_error, &errors);
  XShmAttach(display_, &s->info);
  XSync(display_, False);  // every error of the attach is in before the handler goes
  Tk_DeleteErrorHandler(handler);
  // Marked for removal now: it goes once both sides have let it go, even if
  // this process dies.
  shmctl(s->info.shmid, IPC_RMID, nullptr);
  if (errors != 0) {
    shmdt(s->info.shmaddr);
    destroy_image(s->image);
    shared_refused_ = true;  // a server elsewhere, or one that shares no memory
    return false;
  }
  shared_ = s.release();
  return true;
}

bool ServerPixels::put_pixmap(Drawable like, Visual* visual, int depth, const PixelRows& rows) {
  if (pixmap_ != 0 && (pixmap_width_ != rows.width || pixmap_height_ != rows.height || pixmap_depth_ != depth))
    release_pixmap();
  if (pixmap_ == 0) {
    pixmap_ = XCreatePixmap(display_, like, static_cast<unsigned>(rows.width), static_cast<unsigned>(rows.height),
                            static_cast<unsigned>(depth));
    if (pixmap_ == 0) return false;
    pixmap_width_ = rows.width, pixmap_height_ = rows.height, pixmap_depth_ = depth;
  }
  XImage* image = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<std::uint32_t*>(rows.words)),
                               static_cast<unsigned>(rows.width), static_cast<unsigned>(rows.height), 32,
                               rows.stride_px * 4);
  if (image == nullptr) return false;
  if (image->bits_per_pixel != 32) {
    destroy_image(image);
    return false;
  }
  image->byte_order = native_byte_order;  // Xlib reorders the bytes for the server if need be
  XPutImage(display_, pixmap_, gc_, image, 0, 0, 0, 0, static_cast<unsigned>(rows.width),
            static_cast<unsigned>(rows.height));
  destroy_image(image);
  return true;
}

void ServerPixels::release_shared() {
  if (shared_ == nullptr) return;
  XShmDetach(display_, &shared_->info);
  shmdt(shared_->info.shmaddr);
  destroy_image(shared_->image);
  delete shared_;
  shared_ = nullptr;
}

void ServerPixels::release_pixmap() {
  if (pixmap_ != 0) XFreePixmap(display_, pixmap_);
  pixmap_ = 0;
}

void ServerPixels::release() {
  if (display_ == nullptr) return;
  release_shared();
  release_pixmap();
  if (gc_ != nullptr) XFreeGC(display_, gc_);
  gc_ = nullptr;
  display_ = nullptr;
}

}  // namespace tarvek::tk
