/*
 * Runs the resource generator as a separate process and judges it from outside, by its exit code,
 * its standard error and the files it leaves. Each test works in its own temporary folder, which
 * also holds the log that carries the error text back to the test.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "figure/image_codecs.h"

namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
  // Stays -1 when the program cannot be started or ends by a signal, a value no normal exit gives.
  int exit_code = -1;
  std::string errors;
};

// The generator with `folder` as its one argument, its standard error kept in `log`.
Outcome make_resources(const fs::path& folder, const fs::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child itself opens the log as its standard error, so this process has no descriptor to
  // close.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string program = TARVEK_MAKE_RESOURCES, arg = folder.string();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(arg.c_str()), nullptr};
  pid_t pid = 0;
  Outcome run;
  if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0) {
    int status = 0;
    // Waiting comes before the log is read below, so the error text is complete by then.
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.errors = read_all(log);
  return run;
}

class MakeResources : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tarvek-resources-XXXXXX").string();
    // mkdtemp replaces the six X in place, so tmpl holds the folder's real name only after this
    // call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(MakeResources, WritesEveryPictureAtItsSize) {
  const fs::path out = dir_ / "resources";
  // Only the top folder is made here, so the icons folder read below has to come from the
  // generator.
  fs::create_directory(out);
  const Outcome run = make_resources(out, dir_ / "log");
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  struct Picture {
    const char* file;
    int width, height;
    bool transparent_corner;
  };
  const Picture pictures[] = {
      {"LOGO_TARVEK_75x75.png", 75, 75, true},
      // The inside of a notebook page: 703 pixels less a 4-pixel border on each side.
      {"graph_interpretation.png", 695, 746, false},
      {"tb_home.png", 24, 24, true},
      {"tb_back.png", 24, 24, true},
      {"tb_forward.png", 24, 24, true},
      {"tb_zoom.png", 24, 24, true},
      {"tb_save.png", 24, 24, true},
      {"icons/tarvek-48.png", 48, 48, true},
      {"icons/tarvek-128.png", 128, 128, true},
      {"icons/tarvek-256.png", 256, 256, true},
  };
  for (const Picture& p : pictures) {
    const tarvek::figure::Raster image = tarvek::figure::decode_png(read_all(out / p.file));
    EXPECT_EQ(image.width, p.width) << p.file;
    EXPECT_EQ(image.height, p.height) << p.file;
    // The size checks above do not stop the test, so an empty raster is kept from being indexed.
    // Byte 3 is the alpha of the first RGBA pixel.
    if (p.transparent_corner && !image.rgba.empty()) {
      EXPECT_EQ(image.rgba[3], 0) << p.file << ": the top-left pixel is not transparent";
    }
  }
  const std::string svg = read_all(out / "icons/tarvek.svg");
  // Searching backwards from position 0 can match only at the very start of the text.
  EXPECT_EQ(svg.rfind("<svg", 0), 0u);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST_F(MakeResources, AFolderItCannotWriteIsAnErrorNamingTheFile) {
  { std::ofstream(dir_ / "plain file") << "x"; }
  // A plain file stands where the folder should be, so opening a path below it fails even for
  // root, which permission bits would not ensure.
  const Outcome run = make_resources(dir_ / "plain file", dir_ / "log");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.errors.find("plain file/LOGO_TARVEK_75x75.png"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("Not a directory"), std::string::npos) << run.errors;
}

}  // namespace
