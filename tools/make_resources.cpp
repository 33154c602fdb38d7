// Draws the application's pictures into a resources folder: the logo, the start picture, the
// figure toolbar's icons and the desktop icons (under icons/).
// Usage: tarvek-make-resources <resources folder>
// Exits 0 when every file was written, 1 with a message naming the file that was not.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "app_icon.h"
#include "guide_picture.h"
#include "logo.h"
#include "toolbar_icons.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace tarvek::tools;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
    return 2;
  }
  try {
    const fs::path dir = argv[1];
    make_logo(dir / "LOGO_TARVEK_75x75.png");
    make_guide_picture(dir / "graph_interpretation.png");
    make_toolbar_icons(dir);
    fs::create_directories(dir / "icons");
    make_app_icons(dir / "icons");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvek-make-resources: %s\n", e.what());
    return 1;
  }
  return 0;
}
