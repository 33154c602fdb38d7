#include <gtest/gtest.h>

#include "app/platform.h"
#include "shell/main_window.h"

namespace app = tarvek::app;
namespace shell = tarvek::shell;

TEST(AdaptOs, SelectsTheRunningPlatformsValue) {
  struct Row {
    const char* name;
    std::optional<std::string> expected;
  };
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

TEST(Centring, OffsetsAreTruncatedTowardZero) {
  struct Row {
    int ws, hs;
    const char* geometry;
  };
  const Row rows[] = {
      {1920, 1080, "1024x860+448+110"},
      {1025, 861, "1024x860+0+0"},   // 0.5 and 0.5 truncate to 0
      {999, 859, "1024x860+-12+0"},  // -12.5 -> -12, -0.5 -> 0: not rounded down
      {800, 600, "1024x860+-112+-130"},
  };
  for (const auto& r : rows) EXPECT_EQ(shell::centred_geometry(1024, 860, r.ws, r.hs), r.geometry);
}
