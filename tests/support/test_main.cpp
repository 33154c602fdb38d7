// The main of every test binary. It starts in the build tree's resource
// folder, where a program outside the packaged layouts finds its pictures and
// help page, so a test binary runs alike under CTest and by hand from any folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <system_error>

int main(int argc, char** argv) {
  std::error_code error;
  std::filesystem::current_path(TARVEK_BUILD_RESOURCE_DIR, error);
  if (error) {
    std::cerr << "cannot enter " << TARVEK_BUILD_RESOURCE_DIR << ": " << error.message() << "\n";
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
