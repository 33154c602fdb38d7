// Temp folder: a fresh, empty folder for one test, removed with everything in it afterwards.
// Used by the tests that write files (files, export).
// Guarantees: a unique folder under the system's temporary folder, never shared between tests.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace tarvek::testing {

class TempFolder : public ::testing::Test {
 public:
  static std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void write_text(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }

 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarvek-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The names of the entries of `folder` (default: the test's folder), hidden ones included.
  std::set<std::string> names_in(const std::filesystem::path& folder = {}) const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder.empty() ? dir_ : folder))
      out.insert(e.path().filename().string());
    return out;
  }

  std::filesystem::path dir_;
};

}  // namespace tarvek::testing
