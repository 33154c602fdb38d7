#include "figure/save.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "figure/export_formats.h"
#include "files/atomic_file.h"
#include "files/atomic_file_set.h"
#include "text/quoted.h"

namespace tarvek::figure {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const fs::path& target, const std::string& reason) {
  throw SaveError("Cannot save the figure to " + text::quoted(target) + ": " + reason);
}

// Every file complete under its temporary name before any is renamed. The
// target (the first output) names its companions, so it is staged last: it
// is then the last to take its name.
std::vector<files::AtomicFile> stage_all(const std::vector<OutputFile>& outputs) {
  std::vector<files::AtomicFile> staged;
  staged.reserve(outputs.size());
  try {
    for (auto out_it = outputs.rbegin(); out_it != outputs.rend(); ++out_it) {
      const OutputFile& out = *out_it;
      files::AtomicFile file(out.path);
      file.write(out.bytes);
      file.finish();
      staged.push_back(std::move(file));
    }
  } catch (const files::FileError& e) {
    fail(e.path(), e.reason());  // the files staged so far remove themselves
  }
  return staged;
}

}  // namespace

fs::path save_target(const fs::path& path) {
  if (!path.has_extension()) {
    fs::path with = path;
    with += ".png";
    return with;
  }
  return path;
}

namespace {

std::vector<fs::path> save_files(const Figure& figure, const fs::path& path) {
  const fs::path name = path.filename();
  if (name.empty() || name == "." || name == "..") fail(path, "no file name given");
  const fs::path target = save_target(path);
  const std::string dotted = target.extension().string();
  const std::string ext = dotted.empty() ? std::string() : dotted.substr(1);
  const ExportFormat* format = find_export_format(ext);
  if (format == nullptr)
    fail(target, "unknown format \"." + ext + "\"; supported formats: " + supported_extensions());

  std::vector<OutputFile> outputs;
  try {
    outputs = format->write(figure, target);
  } catch (const std::bad_alloc&) {
    fail(target, "not enough memory");
  } catch (const std::exception& e) {
    fail(target, e.what());
  }

  // Listed before any rename: once the files are in place nothing may fail.
  std::vector<fs::path> written;
  for (const OutputFile& out : outputs) written.push_back(out.path);
  std::vector<files::AtomicFile> staged = stage_all(outputs);
  // Until the target is in place an earlier save's companions are kept, so
  // a failed save leaves that one whole.
  try {
    files::commit_together(staged);
  } catch (const files::FileError& e) {
    fail(e.path(), e.reason());
  }
  return written;
}

}  // namespace

std::vector<fs::path> save(const Figure& figure, const fs::path& path) {
  try {
    return save_files(figure, path);
  } catch (const std::bad_alloc&) {
    // Every file of the save is gone by now; only the message is left to make.
    fail(path, "not enough memory");
  }
}

}  // namespace tarvek::figure
