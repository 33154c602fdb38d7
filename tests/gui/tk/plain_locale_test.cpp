// Under the plain C locale (LANG unset, as under some launchers) Tcl still
// names files in UTF-8. Alone in its binary: Tcl settles its encoding once per
// process, when the first interpreter is made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tk/interp.h"

namespace fs = std::filesystem;
namespace tk = tarvek::tk;

namespace {

TEST(TkPlainLocale, FileNamesStayUtf8) {
  ::setenv("LC_ALL", "C", 1);
  const fs::path dir = fs::temp_directory_path() / ("tarvek_plain_locale_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "données.csv") << "0.1,0.2\n";
  tk::Interp interp{false};
  EXPECT_EQ(interp.call({"encoding", "system"}), "utf-8");
  EXPECT_EQ(interp.call({"file", "exists", (dir / "données.csv").string()}), "1");
  fs::remove_all(dir);
}

}  // namespace
