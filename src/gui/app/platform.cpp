/*
 * Turns platform names into the enum and picks text by platform; the build's own platform goes
 * through the same name table, so the mapping is kept in one place.
 */
#include "app/platform.h"

namespace tarvek::app {

Platform platform_from_name(std::string_view name) {
  if (name == "linux") return Platform::linux_os;
  if (name == "win32" || name == "cygwin") return Platform::windows_os;
  if (name == "darwin") return Platform::macos_os;
  return Platform::other_os;
}

Platform running_platform() {
#if defined(__APPLE__)
  return platform_from_name("darwin");
#elif defined(_WIN32) || defined(__CYGWIN__)
  return platform_from_name("win32");
#elif defined(__linux__)
  return platform_from_name("linux");
#else
  return platform_from_name("");
#endif
}

std::optional<std::string> adapt_os(Platform os, const char* linx, const char* mswin,
                                    const char* macos) {
  auto wrap = [](const char* v) -> std::optional<std::string> {
    // A null pointer means no value and must be caught here, since a std::string may not be built
    // from null.
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
  return adapt_os<std::string>(os, wrap(linx), wrap(mswin), wrap(macos));
}

}  // namespace tarvek::app
