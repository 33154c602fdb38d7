// The archive's memory: an entry of any size packs in bounded memory, the
// deflated pieces past the bound waiting in a file that vanishes with the
// save. Peak memory is read in a fresh process (its VmHWM, reset at the
// start), so nothing else the test binary did is counted.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "export/zip_archive.h"
#include "export/zip_packing.h"
#include "support/temp_folder.h"
#include "support/zip_entries.h"

extern char** environ;

namespace tarvek::exporting {
namespace {

namespace fs = std::filesystem;

// Bytes no Deflate can shrink (xorshift64*), made a block at a time, so
// the writer itself holds one block.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : state_(seed) {}
  void fill(std::string& block) {
    for (std::size_t i = 0; i + 8 <= block.size(); i += 8) {
      state_ ^= state_ >> 12;
      state_ ^= state_ << 25;
      state_ ^= state_ >> 27;
      const std::uint64_t v = state_ * 0x2545F4914F6CDD1Dull;
      std::memcpy(block.data() + i, &v, 8);
    }
  }

 private:
  std::uint64_t state_;
};

constexpr std::size_t block_bytes = std::size_t{1} << 16;

ZipEntry noise_entry(const std::string& name, std::size_t bytes, std::uint64_t seed) {
  return {name, [bytes, seed](const ByteSink& sink) {
            Noise noise(seed);
            std::string block(block_bytes, '\0');
            for (std::size_t done = 0; done < bytes; done += block.size()) {
              noise.fill(block);
              sink(std::string_view(block).substr(0, std::min(block.size(), bytes - done)));
            }
          }};
}

// Reads the entry back through libzip, which checks its CRC at the end, and
// compares it block by block with the noise made again.
::testing::AssertionResult holds_noise(const fs::path& archive, const std::string& name, std::size_t bytes,
                                       std::uint64_t seed) {
  int err = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (z == nullptr) return ::testing::AssertionFailure() << "cannot open " << archive;
  zip_stat_t st;
  zip_file_t* f = zip_stat(z, name.c_str(), 0, &st) == 0 ? zip_fopen(z, name.c_str(), 0) : nullptr;
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  if (f == nullptr || st.size != bytes || st.comp_method != ZIP_CM_DEFLATE) {
    result = ::testing::AssertionFailure() << name << ": missing, of another size or not deflated";
  } else {
    Noise noise(seed);
    std::string expected(block_bytes, '\0'), got(block_bytes, '\0');
    for (std::size_t done = 0; done < bytes && result; done += block_bytes) {
      const std::size_t n = std::min(block_bytes, bytes - done);
      noise.fill(expected);
      if (zip_fread(f, got.data(), n) != static_cast<zip_int64_t>(n) ||
          std::memcmp(got.data(), expected.data(), n) != 0)
        result = ::testing::AssertionFailure() << name << " differs from byte " << done << " on";
    }
    char past;
    if (result && zip_fread(f, &past, 1) != 0) result = ::testing::AssertionFailure() << name << " reads on, or its CRC is wrong";
  }
  if (f != nullptr) zip_fclose(f);
  zip_discard(z);
  return result;
}

class ZipMemory : public testing::TempFolder {};

// More deflated bytes than memory holds: the pieces past the bound come back
// from the file in their place, on any number of threads, and no file is
// left beside the archive.
TEST_F(ZipMemory, PiecesPastTheMemoryBoundReadBackWhole) {
  const std::size_t big = held_memory_bound + held_memory_bound / 4 + 12345;
  const std::vector<ZipEntry> entries = {noise_entry("first.bin", big, 1), noise_entry("small.bin", 70000, 2),
                                         noise_entry("second.bin", big / 3, 3)};
  for (int helpers : {0, 2}) {
    SCOPED_TRACE(helpers);
    const fs::path archive = save_zip_archive(dir_ / "big.zip", entries, WorkFolderName::beside, helpers);
    EXPECT_TRUE(holds_noise(archive, "first.bin", big, 1));
    EXPECT_TRUE(holds_noise(archive, "small.bin", 70000, 2));
    EXPECT_TRUE(holds_noise(archive, "second.bin", big / 3, 3));
    EXPECT_EQ(names_in(), std::set<std::string>{"big.zip"});
  }
}

// Kibibytes of a line of /proc/self/status ("VmRSS:", "VmHWM:").
long status_kib(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(key)) return std::stol(line.substr(key.size()));
  return -1;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;  // freed memory is held back in quarantine
#else
constexpr bool sanitized = false;
#endif

// What the child process measures: packs 512 MiB of noise into `folder` and
// prints its peak resident memory above what it held when it began.
constexpr std::size_t half_gib = std::size_t{512} << 20;
constexpr const char* child_variable = "TARVEK_ZIP_MEMORY_FOLDER";

void pack_and_report(const fs::path& folder) {
  // The peak so far (the test binary's start) is forgotten.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long start = status_kib("VmRSS:");
  if (status_kib("VmHWM:") > start + 1024) {
    std::cout << "error: the peak could not be reset\n";
    return;
  }
  save_zip_archive(folder / "half.zip", {noise_entry("noise.bin", half_gib, 7)}, WorkFolderName::unique, 1);
  std::cout << "peak_kib_above_start=" << status_kib("VmHWM:") - start << "\n";
}

// One entry of 512 MiB that Deflate cannot shrink, packed on the calling
// thread and a helper, in a process of its own (this binary again, run for
// this test alone): its peak resident memory stays under 100 MB above what
// it held when the save began.
TEST_F(ZipMemory, AHalfGibibyteEntryPacksInUnderAHundredMegabytes) {
  if (const char* folder = std::getenv(child_variable)) {
    pack_and_report(folder);
    return;
  }
  if (sanitized) GTEST_SKIP() << "a sanitizer keeps freed memory for itself";
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
  env_text.push_back(std::string(child_variable) + "=" + dir_.string());
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=ZipMemory.AHalfGibibyteEntryPacksInUnderAHundredMegabytes";
  char* argv[] = {self.data(), filter.data(), nullptr};
  const std::string report = (dir_ / "report.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  const std::string text = read_all(report);
  const std::size_t at = text.find("peak_kib_above_start=");
  ASSERT_NE(at, std::string::npos) << text;
  const long above_start_kib = std::stol(text.substr(at + 21));
  std::cout << "peak memory above the start while packing 512 MiB: " << above_start_kib / 1024 << " MiB\n";
  EXPECT_LT(above_start_kib * 1024, 100'000'000L);
  EXPECT_TRUE(holds_noise(dir_ / "half.zip", "noise.bin", half_gib, 7));
  fs::remove(report);
  EXPECT_EQ(names_in(), std::set<std::string>{"half.zip"});
}

}  // namespace
}  // namespace tarvek::exporting
