#include "export/app_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvek::exporting {
namespace {

constexpr PathStyle linux_os = PathStyle::linux_os;
constexpr PathStyle windows_os = PathStyle::windows_os;
constexpr PathStyle macos_os = PathStyle::macos_os;

TEST(GivePath, PerPlatform) {
  struct Row {
    const char* started_as;
    PathStyle style;
    const char* folder;
  };
  const Row rows[] = {
      {"/opt/tarvek/bin/tarvek", linux_os, "/opt/tarvek/bin"},
      {"build/tarvek", linux_os, "build"},
      {"./tarvek", linux_os, "."},
      {"tarvek", linux_os, ""},  // bare name: the working folder
      {"/tarvek", linux_os, "/"},  // the root stays the root
      {"C:\\Program Files\\TARVEK\\tarvek.exe", windows_os, "C:\\Program Files\\TARVEK"},
      {"C:/Program Files/TARVEK/tarvek.exe", windows_os, "C:\\Program Files\\TARVEK"},
      {"D:\\apps/TARVEK\\tarvek.exe", windows_os, "D:\\apps\\TARVEK"},
      {"\\\\server\\share\\tarvek.exe", windows_os, "\\\\server\\share"},
      {"C:\\tarvek.exe", windows_os, "C:\\"},  // not "C:", the working folder of drive C
      {"tarvek.exe", windows_os, ""},
      {"dir\\tarvek", linux_os, ""},  // a backslash is part of a Linux file name
      {"/Applications/TARVEK.app/Contents/MacOS/TARVEK", macos_os, "/Applications"},
      {"/Users/ann/Tools/TARVEK.app/Contents/MacOS/TARVEK", macos_os, "/Users/ann/Tools"},
      {"TARVEK.app/Contents/MacOS/TARVEK", macos_os, ""},  // bundle in the working folder
      {"/TARVEK.app/Contents/MacOS/TARVEK", macos_os, "/"},
      {"/usr/local/bin/tarvek", macos_os, "/usr/local/bin"},  // outside a bundle: its own folder
      {"tarvek", macos_os, ""},
  };
  for (const Row& r : rows) EXPECT_EQ(give_path(r.started_as, r.style), r.folder) << r.started_as;
}

TEST(DirectSavePath, FolderSeparatorName) {
  struct Row {
    const char* folder;
    PathStyle style;
    const char* path;
  };
  const Row rows[] = {
      {"/opt/tarvek/bin", linux_os, "/opt/tarvek/bin/out_p.csv"},
      {"", linux_os, "out_p.csv"},  // the working folder
      {"/", linux_os, "/out_p.csv"},  // never "//", which POSIX leaves open
      {"C:\\Program Files\\TARVEK", windows_os, "C:\\Program Files\\TARVEK\\out_p.csv"},
      {"C:\\", windows_os, "C:\\out_p.csv"},
      {"", windows_os, "out_p.csv"},
      {"/Applications", macos_os, "/Applications/out_p.csv"},
  };
  for (const Row& r : rows) EXPECT_EQ(direct_save_path(r.folder, "out_p.csv", r.style), r.path) << r.folder;
  EXPECT_EQ(direct_save_path(give_path("tarvek", linux_os), "ROC_curve_P15_Q35.png", linux_os),
            "ROC_curve_P15_Q35.png");
}

}  // namespace
}  // namespace tarvek::exporting
