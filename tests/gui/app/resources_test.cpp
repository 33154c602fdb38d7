/*
 * Lays out small program trees in a scratch folder and checks which resource folder
 * resource_base() derives from the program's path. A candidate folder counts only if it holds
 * graph_interpretation.png, so each test creates or omits that file; without it the working
 * directory is the answer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/resources.h"

namespace fs = std::filesystem;

namespace {

void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

class ResourceBase : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("tarvek_res_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "cwd");
    old_cwd = fs::current_path();
    fs::current_path(root / "cwd");
  }
  void TearDown() override {
    // The working directory lies inside root, so the process steps out of it before root is
    // removed.
    fs::current_path(old_cwd);
    fs::remove_all(root);
  }
  fs::path root, old_cwd;
};

TEST_F(ResourceBase, InstalledLayout) {
  touch(root / "prefix/share/tarvek/graph_interpretation.png");
  EXPECT_EQ(tarvek::app::resource_base(root / "prefix/bin/tarvek"), root / "prefix/share/tarvek");
}

TEST_F(ResourceBase, BuildTree) {
  touch(root / "build/resources/graph_interpretation.png");
  EXPECT_EQ(tarvek::app::resource_base(root / "build/tarvek"), root / "build/resources");
}

TEST_F(ResourceBase, OtherwiseTheWorkingDirectoryNotTheProgramsFolder) {
  touch(root / "elsewhere/resources/other.png");  // no start picture: not packaged
  EXPECT_EQ(tarvek::app::resource_base(root / "elsewhere/tarvek"), fs::current_path());
}

}  // namespace
