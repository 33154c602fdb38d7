// Bounded random inputs for the data-file reader, for builds without
// libFuzzer: fixtures mutated and files pieced together from the tokens a
// data file is made of, each checked against the naive reference.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/fuzz/roc_check.h"

namespace tarvek::analysis {
namespace {

// The NUL token needs its explicit length of 1: a string_view made from the bare literal would
// stop at the zero and add nothing.
const std::string_view tokens[] = {
    "0", "1", "0.25", ".5", "-", "+", "e", "E-3", "1e999", "nan", "Inf", "x", "FPR", " ", "\t",
    ",", ";", ",,", "\n", "\r", "\r\n", "\v", "\f", "\xc2\xa0", "\xe3\x80\x80", "\xef\xbb\xbf",
    "\xff", "\xc2", "\xe2\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc0\xaf", std::string_view("\0", 1),
};

std::vector<std::string> fixtures() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(TARVEK_FUZZ_SEED_DIR)) {
    // Binary mode keeps CR LF pairs as they are in the file; line ends are part of what is tested.
    std::ifstream in(e.path(), std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

TEST(ReaderRandomInputs, AgreeWithTheReference) {
  // A fixed seed repeats the same draws in each run.
  std::mt19937 rng(20240611);
  const auto seeds = fixtures();
  // An empty list would also make the modulo by seeds.size() below divide by zero.
  ASSERT_FALSE(seeds.empty());
  const int inputs = 100000;
  for (int n = 0; n < inputs; ++n) {
    std::string bytes;
    if (n % 2 == 0) {
      bytes = seeds[rng() % seeds.size()];
      // The count runs down to 0 inclusive, so a draw of 2 makes three edits. Erasing can empty
      // the string, and the loop then stops before taking a position modulo 0.
      for (int k = rng() % 4; k >= 0 && !bytes.empty(); --k) {
        const std::size_t at = rng() % bytes.size();
        switch (rng() % 3) {
          case 0: bytes[at] = static_cast<char>(rng()); break;
          case 1: bytes.erase(at, 1); break;
          default: bytes.insert(at, tokens[rng() % std::size(tokens)]); break;
        }
      }
    } else {
      // Adds 0 to 23 tokens, so empty input comes up too.
      for (int k = rng() % 24; k > 0; --k) {
        bytes += tokens[rng() % std::size(tokens)];
      }
    }
    const auto diff = check_roc_input(bytes);
    ASSERT_EQ(diff, "") << "input " << n << ": " << ::testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace tarvek::analysis
