// Resource lookup: where the logo, the start picture and the help page live.
// Used by start-up and the help command.
// Guarantees: the packaged layouts win over the current working directory.
#pragma once

#include <filesystem>
#include <string_view>

namespace tarvek::app {

// The resource base folder for a program at `exe`: the installed layout
// (<prefix>/bin/tarvek with <prefix>/share/tarvek) or the build tree
// (<build>/tarvek with <build>/resources); otherwise the current directory.
std::filesystem::path resource_base(const std::filesystem::path& exe);

// `name` joined to the base folder of the running program.
std::filesystem::path resource_path(std::string_view name);

}  // namespace tarvek::app
