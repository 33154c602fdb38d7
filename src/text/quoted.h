// A path in double quotes, as messages name files and folders, so a name
// with spaces or an empty name still reads as one.
// Used by the figure, export and tarvek-batch error messages.
#pragma once

#include <filesystem>
#include <string>

namespace tarvek::text {

std::string quoted(const std::filesystem::path& path);

}  // namespace tarvek::text
