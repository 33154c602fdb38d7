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

}  // namespace tarvek::tk
