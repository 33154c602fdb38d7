/*
 * Derives the application's folder from its start path and joins file names to folders, purely as
 * string work under the given platform's separators. give_path splits the path, drops the trailing
 * parts that belong to the executable or its bundle, and rejoins the rest. Its result can go
 * straight into direct_save_path, which copes with both an empty folder and a root.
 */
#include "export/app_folder.h"

#include <vector>

namespace tarvek::exporting {

namespace {

bool is_separator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::windows_os && c == '\\');
}

char separator(PathStyle style) { return style == PathStyle::windows_os ? '\\' : '/'; }

std::vector<std::string_view> split(std::string_view path, PathStyle style) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Running one step past the end pushes the last part as well, so even an empty path yields one
  // part. "/tarvek" gives "" and "tarvek"; the views point into `path`.
  for (std::size_t k = 0; k <= path.size(); ++k) {
    if (k == path.size() || is_separator(path[k], style)) {
      parts.push_back(path.substr(start, k - start));
      start = k + 1;
    }
  }
  return parts;
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// .../Name.app/Contents/MacOS/exe
bool in_bundle(const std::vector<std::string_view>& parts) {
  const std::size_t n = parts.size();
  return n >= 4 && parts[n - 2] == "MacOS" && parts[n - 3] == "Contents" &&
         ends_with(parts[n - 4], ".app") && parts[n - 4].size() > 4;
}

bool is_drive(std::string_view part) { return part.size() == 2 && part[1] == ':'; }

}  // namespace

std::string give_path(std::string_view started_as, PathStyle style) {
  const std::vector<std::string_view> parts = split(started_as, style);
  const std::size_t drop = style == PathStyle::macos_os && in_bundle(parts) ? 4 : 1;
  // Cannot wrap below zero: split returns at least one part, and in_bundle requires four.
  const std::size_t keep = parts.size() - drop;
  std::string folder;
  // An empty first part adds no text, but the separator before the second part restores the
  // leading "/".
  for (std::size_t k = 0; k < keep; ++k) {
    if (k > 0) folder += separator(style);
    folder += parts[k];
  }
  // "/tarvek" and "C:\tarvek.exe" live in a root, not in the working folder
  // ("" would mean that, and "C:" alone is the working folder of drive C).
  if (keep == 1 && parts[0].empty()) return std::string(1, separator(style));
  if (keep == 1 && style == PathStyle::windows_os && is_drive(parts[0])) return folder + '\\';
  return folder;
}

std::string direct_save_path(std::string_view folder, std::string_view file_name, PathStyle style) {
  std::string path(folder);
  if (!folder.empty() && !is_separator(folder.back(), style)) path += separator(style);
  path += file_name;
  return path;
}

}  // namespace tarvek::exporting
