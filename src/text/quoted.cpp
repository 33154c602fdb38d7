/*
 * Puts the path's text between two quote characters, escaping nothing inside it.
 */
#include "text/quoted.h"

namespace tarvek::text {

std::string quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

}  // namespace tarvek::text
