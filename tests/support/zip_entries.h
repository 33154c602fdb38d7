// Zip entries: every entry of a zip archive read back through libzip, for
// the tests of the archive writer, the window's "Save all (.zip)" and the
// command-line program. Throws when the archive or an entry cannot be read.
#pragma once

#include <zip.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

namespace tarvek::testing {

struct ZipEntry {
  std::string bytes;
  zip_uint16_t method = 0;  // the compression method stored for the entry
  time_t mtime = 0;          // the modification time, as libzip reads it back
};

inline std::map<std::string, ZipEntry> read_zip(const std::filesystem::path& path) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (z == nullptr) throw std::runtime_error("cannot open " + path.string());
  std::map<std::string, ZipEntry> out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    ZipEntry e;
    e.method = st.comp_method;
    e.mtime = st.mtime;
    e.bytes.resize(st.size);
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    const bool read = f != nullptr && zip_fread(f, e.bytes.data(), st.size) == static_cast<zip_int64_t>(st.size);
    if (f != nullptr) zip_fclose(f);
    if (!read) {
      zip_close(z);
      throw std::runtime_error("cannot read " + std::string(st.name) + " from " + path.string());
    }
    out[st.name] = std::move(e);
  }
  zip_close(z);
  return out;
}

}  // namespace tarvek::testing
