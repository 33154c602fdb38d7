// Application folder: where the save dialogs open and the direct saves write.
// Used by the save commands of the window (the command-line program writes where --out says).
// Guarantees: pure text work on the path the program was started by; the file system is not read.
#pragma once

#include <string>
#include <string_view>

namespace tarvek::exporting {

// The path rules of a platform. The window maps its own platform value onto
// this; the export needs nothing else of the platform.
enum class PathStyle { linux_os, windows_os, macos_os };

// The folder of the application, from `started_as`, the first word of its
// command line. Linux and Windows: the folder of the executable
// ("/opt/tarvek/bin/tarvek" -> "/opt/tarvek/bin"; on Windows the path splits
// at "\" and "/" and is joined with "\"). macOS, started from an application
// bundle ".../Name.app/Contents/MacOS/exe": the folder that holds the bundle;
// started outside a bundle, the folder of the executable. A bare name gives
// "", the current working folder. A file at the root keeps the root ("/",
// "C:\") rather than turning into "".
std::string give_path(std::string_view started_as, PathStyle style);

// The target of a direct save: folder + separator + file name, or the bare
// file name when the folder is empty. No second separator is added to a
// folder that ends in one.
std::string direct_save_path(std::string_view folder, std::string_view file_name, PathStyle style);

}  // namespace tarvek::exporting
