// Photo: Tk photo images filled from pixel buffers.
// Used to show rendered figures on the screen.
// Guarantees: the image takes the buffer's size; pixels are copied.
#pragma once

#include <cstdint>
#include <string>

#include "tk/interp.h"

namespace tarvek::tk {

// Creates (or reuses) the photo image `name` and fills it with `rgba`
// (width * height * 4 bytes, non-premultiplied, row-major).
void put_rgba(Interp& interp, const std::string& name, const std::uint8_t* rgba, int width,
              int height);

// The same from native-endian 0xAARRGGBB words, `stride_px` words per row,
// read with straight alpha: meant for opaque pixels (cairo's image format,
// whose premultiplied colours equal straight ones when opaque). The words
// are rewritten in place, so the caller's buffer is used up.
void put_argb32(Interp& interp, const std::string& name, std::uint32_t* pixels, int width, int height,
                int stride_px);

}  // namespace tarvek::tk
