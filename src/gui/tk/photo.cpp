#include "tk/photo.h"

#include <tk.h>

#include <bit>
#include <cstddef>

namespace tarvek::tk {

namespace {

Tk_PhotoHandle find_or_create(Interp& interp, const std::string& name) {
  Tk_PhotoHandle photo = Tk_FindPhoto(interp.raw(), name.c_str());
  if (photo == nullptr) {
    interp.call({"image", "create", "photo", name});
    photo = Tk_FindPhoto(interp.raw(), name.c_str());
    if (photo == nullptr) throw TclError("cannot create photo image " + name);
  }
  return photo;
}

// R, G, B, A bytes in this order, `pitch` bytes per row.
Tk_PhotoImageBlock rgba_block(unsigned char* bytes, int width, int height, int pitch) {
  Tk_PhotoImageBlock block{};
  block.pixelPtr = bytes;
  block.width = width;
  block.height = height;
  block.pitch = pitch;
  block.pixelSize = 4;
  block.offset[0] = 0, block.offset[1] = 1, block.offset[2] = 2, block.offset[3] = 3;
  return block;
}

void put_block(Interp& interp, Tk_PhotoHandle photo, Tk_PhotoImageBlock& block) {
  // Setting the size costs a pass over the image even when it does not change.
  int width = 0, height = 0;
  Tk_PhotoGetSize(photo, &width, &height);
  if ((width != block.width || height != block.height) &&
      Tk_PhotoSetSize(interp.raw(), photo, block.width, block.height) != TCL_OK)
    throw TclError(Tcl_GetStringResult(interp.raw()));
  if (Tk_PhotoPutBlock(interp.raw(), photo, &block, 0, 0, block.width, block.height, TK_PHOTO_COMPOSITE_SET) !=
      TCL_OK)
    throw TclError(Tcl_GetStringResult(interp.raw()));
}

}  // namespace

void put_argb32(Interp& interp, const std::string& name, std::uint32_t* pixels, int width, int height,
                int stride_px) {
  Tk_PhotoHandle photo = find_or_create(interp, name);
  // Rewritten in place to R, G, B, A bytes, Tk's own order: the photo then
  // takes the rows with one copy instead of a pass per pixel.
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_px);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      if constexpr (std::endian::native == std::endian::little)
        row[x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
      else
        row[x] = (p << 8) | (p >> 24);
    }
  }
  Tk_PhotoImageBlock block = rgba_block(reinterpret_cast<unsigned char*>(pixels), width, height, stride_px * 4);
  put_block(interp, photo, block);
}

void put_rgba(Interp& interp, const std::string& name, const std::uint8_t* rgba, int width,
              int height) {
  Tk_PhotoHandle photo = find_or_create(interp, name);
  Tk_PhotoImageBlock block = rgba_block(const_cast<unsigned char*>(rgba), width, height, width * 4);
  put_block(interp, photo, block);
}

}  // namespace tarvek::tk
