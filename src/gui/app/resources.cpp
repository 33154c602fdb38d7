#include "app/resources.h"

#include <system_error>

namespace tarvek::app {
namespace fs = std::filesystem;

fs::path resource_base(const fs::path& exe) {
  std::error_code ec;
  const fs::path dir = exe.parent_path();
  // A folder counts as packaged only when it holds the start picture, so a
  // stray "resources" folder elsewhere does not capture the lookup.
  const fs::path candidates[] = {dir.parent_path() / "share" / "tarvek", dir / "resources"};
  for (const auto& c : candidates)
    if (!dir.empty() && fs::is_regular_file(c / "graph_interpretation.png", ec)) return c;
  return fs::current_path(ec);
}

fs::path resource_path(std::string_view name) {
  std::error_code ec;
  return resource_base(fs::read_symlink("/proc/self/exe", ec)) / fs::path(name);
}

}  // namespace tarvek::app
