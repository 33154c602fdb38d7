// Pixel image: a Tk image type of our own ("tarvek_pixels") that shows cairo's
// ARGB32 words as they were drawn, without a photo image's conversion.
// Used by the figure pages to show the figures; tests read the pixels back.
// Guarantees: a window whose visual passes `shows_argb32` shows exactly the
// pixels put; each window showing the image holds one copy on the X server,
// sent once per put (through shared memory where the display offers it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tk/interp.h"

namespace tarvek::tk {

// Whether `window` can show native-endian 0xAARRGGBB words as they are: a
// 24-bit TrueColor visual with the masks 0xff0000, 0xff00 and 0xff whose
// pixels take 32 bits. Otherwise a photo image must convert them.
bool shows_argb32(Interp& interp, const std::string& window);

// Creates the empty pixel image `name` (the type is made known to Tk on the
// first call in a thread).
void create_pixel_image(Interp& interp, const std::string& name);

// Gives the pixel image `name` these pixels, which it keeps: opaque
// native-endian 0xAARRGGBB words (the alpha byte is not read), `stride_px`
// words per row. The widgets showing the image draw it again at their next
// idle time. Throws TclError when `name` is no pixel image.
void put_pixels(Interp& interp, const std::string& name, std::vector<std::uint32_t> pixels, int width,
                int height, int stride_px);

// Takes the words out of the pixel image `name`, which is left empty, so
// that their memory can take the next ones.
std::vector<std::uint32_t> take_pixels(Interp& interp, const std::string& name);

// Exchanges the pixels of the pixel images `a` and `b`. A window keeps its
// image, and with it its copy on the X server, which the next pixels reuse.
void swap_pixels(Interp& interp, const std::string& a, const std::string& b);

// The pixels of `name`, a pixel image or a photo image, as R, G, B, A bytes
// row by row (a pixel image's alpha is 255); empty for any other image.
std::vector<std::uint8_t> image_rgba(Interp& interp, const std::string& name);

}  // namespace tarvek::tk
