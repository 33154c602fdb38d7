// The pixel image type: what it keeps, what it refuses, and what a canvas
// showing it puts on the screen, read back from the X server. CTest runs it
// on the shared display and on an Xvfb without shared memory, where the
// pixels travel over the connection instead.
#include <gtest/gtest.h>
#include <tk.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tk/interp.h"
#include "tk/pixel_image.h"
#include "tk/photo.h"

namespace tk = tarvek::tk;

namespace {

// Width × height words, each pixel's own colour; the alpha byte is left 0,
// which a pixel image does not read.
std::vector<std::uint32_t> pattern(int width, int height, int stride, std::uint32_t seed) {
  std::vector<std::uint32_t> words(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0xDEADBEEFu);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      words[static_cast<std::size_t>(y * stride + x)] =
          ((seed + 3u * static_cast<std::uint32_t>(x)) & 0xFFu) << 16 |
          ((seed + 5u * static_cast<std::uint32_t>(y)) & 0xFFu) << 8 | ((seed + static_cast<std::uint32_t>(x * y)) & 0xFFu);
  return words;
}

// The same words as R, G, B, A bytes, the definition written out.
std::vector<std::uint8_t> rgba_of(const std::vector<std::uint32_t>& words, int width, int height, int stride) {
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t w = words[static_cast<std::size_t>(y * stride + x)];
      bytes.push_back(static_cast<std::uint8_t>(w / 65536 % 256));
      bytes.push_back(static_cast<std::uint8_t>(w / 256 % 256));
      bytes.push_back(static_cast<std::uint8_t>(w % 256));
      bytes.push_back(255);
    }
  return bytes;
}

class PixelImage : public ::testing::Test {
 protected:
  tk::Interp interp{true};

  // The rectangle of `window` at (x, y) as the screen shows it, R, G, B, A bytes.
  std::vector<std::uint8_t> on_screen(const std::string& window, int x, int y, int width, int height) {
    interp.call({"update"});
    Tk_Window win = Tk_NameToWindow(interp.raw(), window.c_str(), Tk_MainWindow(interp.raw()));
    XImage* image = XGetImage(Tk_Display(win), Tk_WindowId(win), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<std::uint8_t> bytes;
    if (image == nullptr) return bytes;
    const Visual* v = Tk_Visual(win);
    for (int row = 0; row < height; ++row)
      for (int col = 0; col < width; ++col) {
        const unsigned long p = XGetPixel(image, col, row);
        for (unsigned long mask : {v->red_mask, v->green_mask, v->blue_mask})
          bytes.push_back(static_cast<std::uint8_t>((p & mask) / (mask & ~(mask << 1))));
        bytes.push_back(255);
      }
    XDestroyImage(image);
    return bytes;
  }

  void put(const std::string& name, int width, int height, int stride, std::uint32_t seed) {
    tk::put_pixels(interp, name, pattern(width, height, stride, seed), width, height, stride);
  }
};

TEST_F(PixelImage, KeepsTheWordsPutWithTheirSize) {
  tk::create_pixel_image(interp, "pix");
  EXPECT_EQ(interp.call({"image", "width", "pix"}), "0");
  EXPECT_TRUE(tk::image_rgba(interp, "pix").empty());
  put("pix", 3, 2, 5, 40);  // rows wider than the image
  EXPECT_EQ(interp.call({"image", "width", "pix"}), "3");
  EXPECT_EQ(interp.call({"image", "height", "pix"}), "2");
  EXPECT_EQ(tk::image_rgba(interp, "pix"), rgba_of(pattern(3, 2, 5, 40), 3, 2, 5));
  put("pix", 1, 4, 1, 90);
  EXPECT_EQ(interp.call({"image", "width", "pix"}), "1");
  EXPECT_EQ(interp.call({"image", "height", "pix"}), "4");
  EXPECT_EQ(tk::image_rgba(interp, "pix"), rgba_of(pattern(1, 4, 1, 90), 1, 4, 1));
}

TEST_F(PixelImage, SwapExchangesPixelsAndSizes) {
  tk::create_pixel_image(interp, "a");
  tk::create_pixel_image(interp, "b");
  put("a", 2, 3, 2, 1);
  put("b", 4, 1, 4, 200);
  tk::swap_pixels(interp, "a", "b");
  EXPECT_EQ(interp.call({"image", "width", "a"}), "4");
  EXPECT_EQ(interp.call({"image", "height", "b"}), "3");
  EXPECT_EQ(tk::image_rgba(interp, "a"), rgba_of(pattern(4, 1, 4, 200), 4, 1, 4));
  EXPECT_EQ(tk::image_rgba(interp, "b"), rgba_of(pattern(2, 3, 2, 1), 2, 3, 2));
}

TEST_F(PixelImage, ReadsPhotoImagesTooAndRefusesOtherUses) {
  const std::vector<std::uint8_t> rgba = {1, 2, 3, 255, 4, 5, 6, 255};
  tk::put_rgba(interp, "photo", rgba.data(), 2, 1);
  EXPECT_EQ(tk::image_rgba(interp, "photo"), rgba);
  tk::create_pixel_image(interp, "pix");
  EXPECT_THROW(tk::put_pixels(interp, "photo", {0u}, 1, 1, 1), tk::TclError);
  EXPECT_THROW(tk::put_pixels(interp, "none", {0u}, 1, 1, 1), tk::TclError);
  EXPECT_THROW(tk::swap_pixels(interp, "pix", "photo"), tk::TclError);
  std::string error;
  EXPECT_FALSE(interp.try_call({"image", "create", "tarvek_pixels", "other", "-width", "3"}, &error));
  EXPECT_EQ(error, "unknown option \"-width\"");
  EXPECT_TRUE(tk::image_rgba(interp, "none").empty());
}

TEST_F(PixelImage, OnlyAVisualLaidOutLikeTheWordsTakesThem) {
  const std::string visual = interp.call({"winfo", "visual", "."});
  const std::string depth = interp.call({"winfo", "depth", "."});
  ASSERT_EQ(visual + " " + depth, "truecolor 24") << "the test screens are 24-bit TrueColor";
  EXPECT_TRUE(tk::shows_argb32(interp, "."));
  if (!interp.try_call({"toplevel", ".direct", "-visual", "directcolor 24"}))
    GTEST_SKIP() << "this screen has no DirectColor visual";
  EXPECT_EQ(interp.call({"winfo", "visual", ".direct"}), "directcolor");
  EXPECT_FALSE(tk::shows_argb32(interp, ".direct"));
  EXPECT_THROW(tk::shows_argb32(interp, ".nowhere"), tk::TclError);
}

// The item sits at (5, 7) of a black canvas, so the image's pixel (x, y) is
// the canvas's (5 + x, 7 + y): a mixed-up offset shows as black or shifted.
TEST_F(PixelImage, ACanvasShowsTheWordsAsPut) {
  tk::create_pixel_image(interp, "pix");
  tk::create_pixel_image(interp, "spare");
  interp.call({"canvas", ".c", "-width", "80", "-height", "60", "-highlightthickness", "0", "-borderwidth", "0",
               "-background", "black"});
  interp.call({".c", "create", "image", "5", "7", "-anchor", "nw", "-image", "pix"});
  interp.call({"pack", ".c"});
  const struct {
    const char* what;
    int width, height, stride;
    std::uint32_t seed;
  } puts[] = {{"first pixels", 64, 48, 64, 10},
              {"another size", 40, 50, 45, 70},
              {"the same size again, the copy reused", 40, 50, 40, 130}};
  for (const auto& p : puts) {
    SCOPED_TRACE(p.what);
    put("pix", p.width, p.height, p.stride, p.seed);
    EXPECT_EQ(on_screen(".c", 5, 7, p.width, p.height), rgba_of(pattern(p.width, p.height, p.stride, p.seed), p.width, p.height, p.stride));
  }
  // Swapped in from an image no window shows.
  put("spare", 30, 20, 30, 220);
  tk::swap_pixels(interp, "pix", "spare");
  EXPECT_EQ(on_screen(".c", 5, 7, 30, 20), rgba_of(pattern(30, 20, 30, 220), 30, 20, 30));
  // A part drawn again alone: an item over it taken away.
  interp.call({".c", "create", "rectangle", "15", "12", "27", "19", "-fill", "red", "-tags", "cover"});
  interp.call({"update"});
  interp.call({".c", "delete", "cover"});
  EXPECT_EQ(on_screen(".c", 5, 7, 30, 20), rgba_of(pattern(30, 20, 30, 220), 30, 20, 30));
}

}  // namespace
