/*
 * Saves entries as a zip archive through a temporary work folder. save_zip_archive checks the
 * entries, derives both paths, makes the folders, packs into an atomic file and commits it, then
 * removes the work folder. MadeFolders records which folders this call created, so a failure
 * before the commit completes undoes those and no others. The work folder must stay the last in
 * that record, since both its real name and the cleanup are taken from there.
 */
#include "export/zip_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <system_error>

#include "export/zip_packing.h"
#include "files/atomic_file.h"
#include "text/quoted.h"
#include "text/utf8.h"

namespace tarvek::exporting {

namespace {

namespace fs = std::filesystem;

// Bytes of the text without its last four characters (UTF-8 code points),
// or npos when it has no more than four.
std::size_t cut_four_characters(std::string_view name) {
  // `end` steps back one whole character at a time: "results.zip" goes from 11 to 7, leaving
  // "results".
  std::size_t end = name.size();
  for (int cut = 0; cut < 4; ++cut) {
    if (end == 0) return std::string_view::npos;
    end = text::character_start(name, end - 1);
  }
  // A name of exactly four characters would leave an empty base, so it counts as too short to cut.
  return end == 0 ? std::string_view::npos : end;
}

// Runs before any folder is made, so a rejected list leaves the disk untouched.
void check_entries(const std::vector<ZipEntry>& entries) {
  if (entries.empty()) throw std::invalid_argument("a zip archive needs at least one entry");
  std::set<std::string> seen;
  for (const ZipEntry& e : entries) {
    if (e.name.empty() || e.name == "." || e.name == ".." ||
        e.name.find_first_of("/\\") != std::string::npos)
      throw std::invalid_argument("zip entry name \"" + e.name + "\" is not a plain file name");
    if (!seen.insert(e.name).second)
      throw std::invalid_argument("zip entry name \"" + e.name + "\" is given twice");
    if (!e.write) throw std::invalid_argument("zip entry \"" + e.name + "\" has no writer");
  }
}

// Folders made for the work folder, innermost last, so that a failed save
// can take away what it added.
struct MadeFolders {
  std::vector<fs::path> folders;

  void remove_empty() noexcept {
    // Innermost first, as a parent can only go once it is empty. rmdir refuses a folder with
    // contents, so one that others have put files in stays.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::rmdir(it->c_str());
  }
};

// Creates `folder` and the missing folders above it; an existing `folder`
// is reported by its own message and left alone.
MadeFolders make_work_folder(const fs::path& folder, const fs::path& archive, WorkFolderName naming) {
  MadeFolders made;
  std::vector<fs::path> missing;
  // Collects missing parents from the inside out, and the next loop creates them in reverse. For
  // "/a/b/c/.x" with only "/a" present, it gathers "/a/b/c" and "/a/b", then makes "/a/b" first. A
  // relative path ends the walk at its empty parent.
  for (fs::path p = folder.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) break;
    missing.push_back(p);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0777) == 0) {
      made.folders.push_back(*it);
    } else if (errno != EEXIST) {  // made meanwhile by someone else: theirs, never removed here
      // Saved first because the rmdir calls in the cleanup may overwrite errno.
      const int err = errno;
      made.remove_empty();
      throw ZipError("Cannot save the archive " + text::quoted(archive) + ": cannot create the folder " +
                     text::quoted(*it) + ": " + std::strerror(err));
    }
  }
  if (naming == WorkFolderName::unique) {
    // mkdtemp replaces the X's in place, so after success `name` holds the real folder's path.
    std::string name = folder.string() + ".XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {  // made 0700, as below
      const int err = errno;
      made.remove_empty();
      throw ZipError("Cannot save the archive " + text::quoted(archive) + ": cannot create its work folder " +
                     text::quoted(name) + ": " + std::strerror(err));
    }
    made.folders.push_back(name);
    return made;
  }
  // Only the command itself reads the work folder.
  if (::mkdir(folder.c_str(), 0700) != 0) {
    const int err = errno;
    made.remove_empty();
    if (err == EEXIST)
      throw ZipError("Cannot save the archive " + text::quoted(archive) + ": its work folder " + text::quoted(folder) +
                     " already exists. Nothing was written and that folder was left as it is; remove "
                     "or rename it, or choose another name.");
    throw ZipError("Cannot save the archive " + text::quoted(archive) + ": cannot create its work folder " +
                   text::quoted(folder) + ": " + std::strerror(err));
  }
  made.folders.push_back(folder);
  return made;
}

}  // namespace

ZipLayout zip_layout(const fs::path& chosen) {
  const std::string name = chosen.filename().string();
  if (name.empty() || name == "." || name == "..")
    throw ZipError("Cannot save the archive " + text::quoted(chosen) + ": no file name given");
  const std::size_t cut = cut_four_characters(name);
  const std::string base = cut == std::string_view::npos ? name : name.substr(0, cut);
  const fs::path folder = chosen.parent_path();
  return {folder / ("." + base), folder / (base + ".zip")};
}

fs::path save_zip_archive(const fs::path& chosen, const std::vector<ZipEntry>& entries, WorkFolderName naming,
                          int helpers) {
  check_entries(entries);
  ZipLayout layout = zip_layout(chosen);
  MadeFolders made = make_work_folder(layout.work_folder, layout.archive, naming);
  // With unique naming the real folder differs from the one zip_layout gave, so the layout must
  // take it over before packing or cleanup uses it.
  layout.work_folder = made.folders.back();
  // Takes away what this call created; says whether the work folder went.
  auto discard = [&]() -> std::string {
    std::error_code ec;
    fs::remove_all(layout.work_folder, ec);
    // remove_all has already dealt with this one, so only the parents are left for remove_empty.
    // If it could not be removed, its parents are not empty and their rmdir fails harmlessly.
    made.folders.pop_back();  // the work folder itself
    made.remove_empty();
    if (ec) return "its work folder " + text::quoted(layout.work_folder) + " could not be removed: " + ec.message();
    return "its work folder " + text::quoted(layout.work_folder) + " has been removed.";
  };
  try {
    // Declared inside the try block so that it is destroyed before a handler calls discard(),
    // which can remove the archive's folder only when that is empty.
    files::AtomicFile archive(layout.archive);
    pack_entries(entries, layout.work_folder, archive, std::max(helpers, 0));
    archive.commit();
  } catch (const std::exception& e) {
    const std::string status = discard();
    throw ZipError("Cannot save the archive " + text::quoted(layout.archive) + ": " + e.what() +
                   ". Nothing was saved; " + status);
  } catch (...) {
    discard();
    throw;
  }
  std::error_code ec;
  // Only the work folder goes now: parent folders made by this call hold the finished archive. A
  // failure here is still thrown as ZipError, though the archive is already in place.
  fs::remove_all(layout.work_folder, ec);
  if (ec)
    throw ZipError("The archive " + text::quoted(layout.archive) + " was saved, but its work folder " +
                   text::quoted(layout.work_folder) + " could not be removed: " + ec.message());
  return layout.archive;
}

}  // namespace tarvek::exporting
