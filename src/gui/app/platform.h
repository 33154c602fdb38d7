// Platform selector: one value each for Linux, Windows and macOS.
// Every platform-dependent value of the GUI goes through one adapt_os call;
// a value that comes out empty is simply not set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvek::app {

enum class Platform { linux_os, windows_os, macos_os, other_os };

// "linux" -> Linux; "win32", "cygwin" -> Windows; "darwin" -> macOS.
Platform platform_from_name(std::string_view name);
// The platform this binary was built for.
Platform running_platform();

template <class T>
std::optional<T> adapt_os(Platform os, std::optional<T> linx, std::optional<T> mswin = std::nullopt,
                          std::optional<T> macos = std::nullopt) {
  switch (os) {
    case Platform::linux_os: return linx;
    case Platform::windows_os: return mswin;
    case Platform::macos_os: return macos;
    case Platform::other_os: return std::nullopt;
  }
  return std::nullopt;
}

// Text values are the common case; "" stands for a left-out value there.
std::optional<std::string> adapt_os(Platform os, const char* linx, const char* mswin = nullptr,
                                    const char* macos = nullptr);

}  // namespace tarvek::app
