// The help page's address: a plain path for the default browser, a file URL
// for Safari on macOS.
#include <gtest/gtest.h>

#include "commands/help.h"

namespace tarvek::commands {
namespace {

using app::Platform;

// The platform is an argument of help_page_address, so one run checks all three systems. Whole
// strings are compared.
TEST(HelpPageAddress, PerPlatform) {
  struct Row {
    const char* what;
    Platform os;
    const char* page;
    const char* expected;
  };
  // In the last row a space becomes %20, '#' %23, '%' %25 and '?' %3F, and 'ü' becomes its two
  // UTF-8 bytes, %C3%BC, while the slashes stay. Left as they are, '#' and '?' would end the path
  // part of the URL.
  const Row rows[] = {
      {"linux: the path itself", Platform::linux_os, "/usr/share/tarvek/Help.html",
       "/usr/share/tarvek/Help.html"},
      {"linux: spaces stay as they are", Platform::linux_os, "/home/a b/Help.html",
       "/home/a b/Help.html"},
      {"windows: the path itself", Platform::windows_os, "/c/TARVEK/Help.html", "/c/TARVEK/Help.html"},
      {"macos: file URL", Platform::macos_os, "/Applications/TARVEK.app/Contents/Resources/Help.html",
       "file:///Applications/TARVEK.app/Contents/Resources/Help.html"},
      {"macos: unsafe characters escaped", Platform::macos_os, "/Users/a b/#1%/Hülfe?.html",
       "file:///Users/a%20b/%231%25/H%C3%BClfe%3F.html"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(help_page_address(r.os, r.page), r.expected);
  }
}

}  // namespace
}  // namespace tarvek::commands
