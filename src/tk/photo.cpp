/*
 * Copies a block of RGBA bytes into a named Tk photo image, creating the image on first use; a
 * failed lookup, resize or copy throws TclError.
 */
#include "tk/photo.h"

#include <tk.h>

namespace tarvek::tk {

void put_rgba(Interp& interp, const std::string& name, const std::uint8_t* rgba, int width,
              int height) {
  Tk_PhotoHandle photo = Tk_FindPhoto(interp.raw(), name.c_str());
  if (photo == nullptr) {
    interp.call({"image", "create", "photo", name});
    // The image is created by a script command, so its handle has to be looked up again.
    photo = Tk_FindPhoto(interp.raw(), name.c_str());
    if (photo == nullptr) throw TclError("cannot create photo image " + name);
  }
  Tk_PhotoImageBlock block{};
  block.pixelPtr = const_cast<unsigned char*>(rgba);
  block.width = width;
  block.height = height;
  // Rows follow each other without padding: a width of 3 gives a pitch of 12 bytes.
  block.pitch = width * 4;
  block.pixelSize = 4;
  block.offset[0] = 0;
  block.offset[1] = 1;
  block.offset[2] = 2;
  block.offset[3] = 3;
  if (Tk_PhotoSetSize(interp.raw(), photo, width, height) != TCL_OK)
    throw TclError(Tcl_GetStringResult(interp.raw()));
  // COMPOSITE_SET replaces the old pixels, alpha included, so nothing of a reused image shows
  // through.
  if (Tk_PhotoPutBlock(interp.raw(), photo, &block, 0, 0, width, height, TK_PHOTO_COMPOSITE_SET) != TCL_OK)
    throw TclError(Tcl_GetStringResult(interp.raw()));
}

}  // namespace tarvek::tk
