#include "commands/help.h"

#include <cstdio>
#include <system_error>

#include "app/resources.h"

namespace tarvek::commands {
namespace {

// RFC 3986: everything but the unreserved characters and the path's slashes
// is written as %XX, so spaces and non-ASCII names survive as one address.
std::string file_url(const std::string& path) {
  std::string url = "file://";
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      url += hex;
    }
  }
  return url;
}

}  // namespace

void popup(app::App& app, const std::string& text) { app.dialogs.info_box("Help", text); }

void show_help(app::App& app, HelpLabel label) {
  popup(app, help_text(label, app.kit_style, app.state.act_view_style));
}

std::string help_page_address(app::Platform os, const std::filesystem::path& page) {
  if (os == app::Platform::macos_os) return file_url(page.generic_string());
  return page.string();
}

void open_help(app::App& app) {
  std::error_code ec;
  std::filesystem::path page = app::resource_path("Help.html");
  if (auto full = std::filesystem::absolute(page, ec); !ec) page = full;
  // A page that cannot be opened (no Safari, no opener) is not reported.
  app.launcher.open(help_page_address(app.os, page), app.os == app::Platform::macos_os);
}

}  // namespace tarvek::commands
