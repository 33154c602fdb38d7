/*
 * Keeps cairo's 32-bit words in a model that Tk owns and draws them into windows through one
 * server-side copy per instance. Callers reach the model by image name; replacing, taking or
 * swapping pixels raises its version and tells Tk, which later calls the display procedure. Only
 * there is a copy refreshed, when its version differs from the model's, so pixels that are never
 * drawn are never sent. The type must be registered in the thread before an image of it can be
 * created, which the creating function sees to.
 */
#include "tk/pixel_image.h"

#include <tk.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "tk/server_pixels.h"

namespace tarvek::tk {

namespace {

// What `image create tarvek_pixels` makes: the pixels as put, shared by every
// window showing them.
struct Model {
  Tk_ImageMaster handle = nullptr;
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0, stride_px = 0;
  unsigned long version = 0;  // raised by every change of the pixels
};

// One window's use of the image: the copy of the pixels on its display.
struct Instance {
  Model* model = nullptr;
  Tk_Window window = nullptr;
  ServerPixels copy;
  unsigned long version = 0;  // of the pixels the copy holds; 0: none yet
};

// Takes no options: with `-width 5` after the name, objc is 2 and the error names `-width`.
// Failures are returned as TCL_ERROR, and the allocation is nothrow, because Tk's C code calls
// this and no exception may pass through it.
int create_model(Tcl_Interp* interp, const char*, int objc, Tcl_Obj* const objv[], const Tk_ImageType*,
                 Tk_ImageMaster handle, ClientData* data) {
  if (objc > 0) {
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("unknown option \"%s\"", Tcl_GetString(objv[0])));
    return TCL_ERROR;
  }
  auto* model = new (std::nothrow) Model;
  if (model == nullptr) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("out of memory for a pixel image", -1));
    return TCL_ERROR;
  }
  model->handle = handle;
  *data = model;
  // Size 0 by 0 until the first put, so a widget showing the image asks for no room for it.
  Tk_ImageChanged(handle, 0, 0, 0, 0, 0, 0);
  return TCL_OK;
}

// Tk treats a null instance as an image that shows nothing.
ClientData get_instance(Tk_Window window, ClientData model) {
  auto* instance = new (std::nothrow) Instance;
  if (instance == nullptr) return nullptr;
  instance->model = static_cast<Model*>(model);
  instance->window = window;
  return instance;
}

void display_instance(ClientData data, Display* display, Drawable drawable, int image_x, int image_y, int width,
                      int height, int drawable_x, int drawable_y) {
  auto* instance = static_cast<Instance*>(data);
  if (instance == nullptr) return;
  const Model& m = *instance->model;
  // This must come before the version test: a new model and a new instance both have version 0,
  // and there is no copy to draw from yet.
  if (m.width <= 0 || m.height <= 0) return;
  // Several puts between two drawings cost one upload: a copy at version 1 meeting a model at
  // version 3 is sent once and then marked 3. A failed upload leaves the old version, so the next
  // drawing tries again.
  if (instance->version != m.version) {
    // Borrows the model's words for the upload only; the instance keeps no pointer to them, so a
    // later put may replace the vector.
    const PixelRows rows{m.pixels.data(), m.width, m.height, m.stride_px};
    if (!instance->copy.upload(display, drawable, Tk_Visual(instance->window), Tk_Depth(instance->window), rows))
      return;
    instance->version = m.version;
  }
  instance->copy.copy_to(drawable, image_x, image_y, width, height, drawable_x, drawable_y);
}

void free_instance(ClientData data, Display*) { delete static_cast<Instance*>(data); }

// Tk frees every instance before it deletes the model.
void delete_model(ClientData data) { delete static_cast<Model*>(data); }

Tk_ImageType pixel_image_type = {
    "tarvek_pixels", create_model, get_instance, display_instance, free_instance, delete_model, nullptr, nullptr,
    nullptr};

void register_type() {
  // Tk keeps its list of image types per thread.
  thread_local bool registered = false;
  if (registered) return;
  Tk_CreateImageType(&pixel_image_type);
  registered = true;
}

Model* find_model(Interp& interp, const std::string& name) {
  const Tk_ImageType* type = nullptr;
  ClientData data = Tk_GetImageMasterData(interp.raw(), name.c_str(), &type);
  // Tk holds a copy of the type: its procedures tell it apart.
  if (data == nullptr || type == nullptr || type->createProc != create_model) return nullptr;
  return static_cast<Model*>(data);
}

Model& model_of(Interp& interp, const std::string& name) {
  Model* m = find_model(interp, name);
  if (m == nullptr) throw TclError("image \"" + name + "\" is no pixel image");
  return *m;
}

}  // namespace

bool shows_argb32(Interp& interp, const std::string& window) {
  Tk_Window win = Tk_NameToWindow(interp.raw(), window.c_str(), Tk_MainWindow(interp.raw()));
  if (win == nullptr) throw TclError(Tcl_GetStringResult(interp.raw()));
  return ServerPixels::takes_argb32(Tk_Display(win), Tk_Visual(win), Tk_Depth(win));
}

void create_pixel_image(Interp& interp, const std::string& name) {
  register_type();
  interp.call({"image", "create", "tarvek_pixels", name});
}

// The vector must reach (height - 1) * stride_px + width words, as later reads index it by these
// numbers: 3 by 2 pixels with a stride of 4 need 7. An unknown name throws before the model is
// touched.
void put_pixels(Interp& interp, const std::string& name, std::vector<std::uint32_t> pixels, int width,
                int height, int stride_px) {
  Model* m = &model_of(interp, name);
  m->pixels = std::move(pixels);
  m->width = width;
  m->height = height;
  m->stride_px = stride_px;
  ++m->version;
  Tk_ImageChanged(m->handle, 0, 0, width, height, width, height);
}

std::vector<std::uint32_t> take_pixels(Interp& interp, const std::string& name) {
  Model* m = &model_of(interp, name);
  std::vector<std::uint32_t> pixels = std::move(m->pixels);
  m->pixels.clear();
  // With no size, drawing stops before it looks at the emptied vector.
  m->width = m->height = m->stride_px = 0;
  ++m->version;
  Tk_ImageChanged(m->handle, 0, 0, 0, 0, 0, 0);
  return pixels;
}

void swap_pixels(Interp& interp, const std::string& a, const std::string& b) {
  Model* ma = find_model(interp, a);
  Model* mb = find_model(interp, b);
  // Both names are checked before anything moves, so an error leaves both images as they were.
  if (ma == nullptr || mb == nullptr) throw TclError("\"" + a + "\" and \"" + b + "\" are not both pixel images");
  std::swap(ma->pixels, mb->pixels);
  std::swap(ma->width, mb->width);
  std::swap(ma->height, mb->height);
  std::swap(ma->stride_px, mb->stride_px);
  // Each version rises on its own, and each instance compares only with its own model's.
  for (Model* m : {ma, mb}) {
    ++m->version;
    Tk_ImageChanged(m->handle, 0, 0, m->width, m->height, m->width, m->height);
  }
}

std::vector<std::uint8_t> image_rgba(Interp& interp, const std::string& name) {
  std::vector<std::uint8_t> rgba;
  if (const Model* m = find_model(interp, name)) {
    rgba.reserve(static_cast<std::size_t>(m->width) * static_cast<std::size_t>(m->height) * 4);
    for (int y = 0; y < m->height; ++y)
      for (int x = 0; x < m->width; ++x) {
        const std::uint32_t p =
            m->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m->stride_px) + static_cast<std::size_t>(x)];
        // 0xFF102030 gives the bytes 16, 32, 48, 255.
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                 static_cast<std::uint8_t>(p), 255});
      }
    return rgba;
  }
  Tk_PhotoHandle photo = Tk_FindPhoto(interp.raw(), name.c_str());
  if (photo == nullptr) return rgba;
  Tk_PhotoImageBlock block;
  Tk_PhotoGetImage(photo, &block);
  rgba.reserve(static_cast<std::size_t>(block.width) * static_cast<std::size_t>(block.height) * 4);
  for (int y = 0; y < block.height; ++y)
    for (int x = 0; x < block.width; ++x) {
      // Tk chooses the photo's layout, so pitch, pixel size and channel offsets are taken from the
      // block.
      const unsigned char* px = block.pixelPtr + y * block.pitch + x * block.pixelSize;
      for (int c = 0; c < 4; ++c) rgba.push_back(px[block.offset[c]]);
    }
  return rgba;
}

}  // namespace tarvek::tk
