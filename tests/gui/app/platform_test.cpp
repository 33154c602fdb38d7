/*
 * Checks that adapt_os() returns the value meant for the given platform, taken in the order Linux,
 * Windows, macOS.
 */
#include <gtest/gtest.h>

#include "app/platform.h"

namespace app = tarvek::app;

TEST(AdaptOs, SelectsTheRunningPlatformsValue) {
  struct Row {
    const char* name;
    std::optional<std::string> expected;
  };
  // cygwin counts as Windows, and an unknown name gives nothing even though all three values are
  // present.
  const Row rows[] = {{"linux", "L"}, {"win32", "W"}, {"cygwin", "W"}, {"darwin", "M"}, {"sunos5", std::nullopt}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(app::adapt_os(app::platform_from_name(r.name), "L", "W", "M"), r.expected);
  }
}

TEST(AdaptOs, ALeftOutValueIsNothing) {
  EXPECT_EQ(app::adapt_os(app::Platform::windows_os, "grey75", nullptr, nullptr), std::nullopt);
  EXPECT_EQ(app::adapt_os<int>(app::Platform::macos_os, 17, 15), std::nullopt);
  EXPECT_EQ(app::adapt_os<int>(app::Platform::windows_os, 17, 15), 15);
}

