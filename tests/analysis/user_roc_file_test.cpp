#include "analysis/user_roc_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/no_new_threads.h"
#include "support/unprivileged.h"

namespace tarvek::analysis {
namespace {

namespace fs = std::filesystem;
using Points = std::vector<std::pair<double, double>>;
const double nan = NAN;

std::string fixture(const std::string& name) { return std::string(TARVEK_TEST_DATA_DIR) + "/" + name; }

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

engine::UserRocData table(const Points& points) {
  std::vector<double> x, y;
  for (auto [a, b] : points) {
    x.push_back(a);
    y.push_back(b);
  }
  return engine::UserRocData::points(x, y);
}

struct FileCase {
  const char* file;
  const char* message;  // nullptr: read as the points below
  Points points;
};

TEST(ReadUserRocData, Fixtures) {
  const FileCase cases[] = {
      {"no_header.csv", nullptr, {{0, 0}, {0.2, 0.6}, {0.5, 0.9}}},
      {"fpr_tpr_header.csv", nullptr, {{0.1, 0.4}, {0.3, 0.8}}},
      {"blank_first_byte.csv", nullptr, {{0.3, 0.4}}},
      {"plus_first_byte.csv", nullptr, {{0.3, 0.4}}},
      {"empty_first_line.csv", nullptr, {{0.3, 0.4}}},
      // A UTF-8 byte-order mark is skipped; the byte after it decides the header.
      {"byte_order_mark.csv", nullptr, {{0.1, 0.2}, {0.3, 0.4}}},
      {"byte_order_mark_header.csv", nullptr, {{0.1, 0.2}}},
      {"byte_order_mark_then_blank_line.csv", nullptr, {{0.3, 0.4}}},
      {"byte_order_mark_only.csv", roc_dimensions_message, {}},
      {"mixed_separators.csv", nullptr, {{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}, {0.7, 0.8}}},
      {"crlf.csv", nullptr, {{0.1, 0.2}, {0.3, 0.4}}},
      {"cr_only.csv", nullptr, {{0.1, 0.2}, {0.3, 0.4}}},
      {"missing_cells.csv", nullptr, {{0.1, 0.2}, {0.3, nan}, {0.5, nan}}},
      {"header_only.csv", nullptr, {}},
      {"signs_and_exponents.csv", nullptr, {{-0.5, 0.1}, {0.25, INFINITY}}},
      {"names_with_blanks.csv", roc_dimensions_message, {}},
      {"trailing_comma.csv", roc_dimensions_message, {}},
      {"decimal_commas.csv", roc_dimensions_message, {}},
      {"three_columns.csv", roc_dimensions_message, {}},
      {"one_column.csv", roc_dimensions_message, {}},
      {"empty.csv", roc_dimensions_message, {}},
      {"blank_lines_only.csv", roc_dimensions_message, {}},
      {"later_longer_line.csv", roc_format_message, {}},
      {"latin1.csv", roc_format_message, {}},
      {"picture.png", roc_format_message, {}},
      {"word_in_cell.csv", roc_format_message, {}},
      {"header_starting_with_digit.csv", roc_format_message, {}},
      {"no_such_file.csv", roc_path_message, {}},
      {"", roc_path_message, {}},  // the data folder itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto got = read_user_roc_data(fixture(c.file));
    if (c.message) {
      EXPECT_EQ(got.message, c.message);
      EXPECT_EQ(got.data.state, engine::UserRocData::State::failed);
    } else {
      EXPECT_EQ(got.message, "");
      EXPECT_EQ(got.data, table(c.points));
    }
  }
}

// Any split of the bytes into pieces reads like the whole file, so a line
// end, a CR LF pair or a multi-byte character may fall across a read.
TEST(ReadUserRocData, PiecesReadLikeTheWholeFile) {
  for (const auto& entry : fs::directory_iterator(TARVEK_TEST_DATA_DIR)) {
    SCOPED_TRACE(entry.path().string());
    const std::string bytes = bytes_of(entry.path());
    const auto whole = read_user_roc_data(entry.path());
    for (std::size_t piece : {1u, 2u, 3u, 7u}) {
      UserRocParser parser;
      for (std::size_t i = 0; i < bytes.size(); i += piece)
        parser.feed(std::string_view(bytes).substr(i, piece));
      const auto got = parser.finish();
      EXPECT_EQ(got.message, whole.message) << piece;
      EXPECT_EQ(got.data, whole.data) << piece;
    }
  }
}

// A stream (standard input of the command-line program) reads exactly like
// the file it holds, a file larger than one read included.
TEST(ReadUserRocData, StreamReadsLikeTheFile) {
  for (const auto& entry : fs::directory_iterator(TARVEK_TEST_DATA_DIR)) {
    SCOPED_TRACE(entry.path().string());
    const auto from_file = read_user_roc_data(entry.path());
    std::istringstream in(bytes_of(entry.path()));
    const auto from_stream = read_user_roc_data(in);
    EXPECT_EQ(from_stream.message, from_file.message);
    EXPECT_EQ(from_stream.data, from_file.data);
  }
  std::string big;
  for (int i = 0; i < 40000; ++i) big += "0." + std::to_string(i % 10) + ",0.5\n";
  std::istringstream in(big);
  const auto got = read_user_roc_data(in);
  ASSERT_TRUE(got.data.has_points());
  EXPECT_EQ(got.data.x.size(), 40000u);
}

// Read whole and split in two halves on two threads, at any place, every
// fixture reads as it does in one piece.
TEST(ReadUserRocData, HalvesOnTwoThreadsReadLikeOnePiece) {
  for (const auto& entry : fs::directory_iterator(TARVEK_TEST_DATA_DIR)) {
    SCOPED_TRACE(entry.path().string());
    const std::string bytes = bytes_of(entry.path());
    const auto whole = read_user_roc_data(entry.path());
    for (std::size_t split_from : {std::size_t{1}, bytes.size() / 3 + 1}) {
      const auto got = UserRocParser::read_all(bytes, split_from);
      EXPECT_EQ(got.message, whole.message) << split_from;
      EXPECT_EQ(got.data, whole.data) << split_from;
    }
  }
  // A fault in the second half fails the whole file; so does a third column there.
  struct Case {
    const char* proves;
    std::string tail;
    const char* message;
  };
  std::string head = "x,y\r\n\n";
  for (int i = 0; i < 1000; ++i) head += "0." + std::to_string(i) + " ; 0.5\r\n";
  const Case cases[] = {
      {"clean", "0.25,0.75\n1,1", ""},
      {"a word", "0.25,abc\n", roc_format_message},
      {"three fields", "0.1,0.2,0.3\n", roc_format_message},
      {"not UTF-8", "0.1,\xff\n", roc_format_message},
      {"a missing cell", ",0.2\r0.3\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proves);
    const std::string bytes = head + c.tail;
    UserRocParser parser;
    parser.feed(bytes);
    const auto one = parser.finish();
    const auto halves = UserRocParser::read_all(bytes, 1);
    EXPECT_EQ(halves.message, c.message);
    EXPECT_EQ(halves.message, one.message);
    EXPECT_EQ(halves.data, one.data);
    // Without a thread to be had, the calling thread reads both halves.
    testing::NoNewThreads no_threads;
    if (!no_threads.active()) continue;
    const auto alone = UserRocParser::read_all(bytes, 1);
    EXPECT_EQ(alone.message, one.message);
    EXPECT_EQ(alone.data, one.data);
  }
}

TEST(ReadUserRocData, StreamThatFailsToReadFailsLikeAMissingFile) {
  std::istringstream in("0.1,0.2\n");
  in.setstate(std::ios::badbit);
  EXPECT_EQ(read_user_roc_data(in).message, roc_path_message);
}

TEST(ReadUserRocData, NonUtf8AnywhereFailsEvenWhenTheDimensionsAreWrong) {
  UserRocParser parser;
  parser.feed("0.1,0.2,0.3\n0.4,0.5,0.6\n\xed\xa0\x80\n");  // an encoded surrogate
  EXPECT_EQ(parser.finish().message, roc_format_message);
}

TEST(ReadUserRocData, UnicodeBlanksSeparateAndTrim) {
  UserRocParser parser;
  parser.feed("x\u3000y\n\u00a00.1\u20030.2\u2029\n");
  const auto got = parser.finish();
  EXPECT_EQ(got.data, table({{0.1, 0.2}}));
}

TEST(ReadUserRocData, SpecialFilesFailLikeAMissingFile) {
  const fs::path dir = fs::temp_directory_path() / ("tarvek_inputs_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path fifo = dir / "pipe.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A pipe without a writer must neither block the press nor be read.
  EXPECT_EQ(read_user_roc_data(fifo).message, roc_path_message);
  EXPECT_EQ(read_user_roc_data("/dev/zero").message, roc_path_message);
  EXPECT_EQ(read_user_roc_data(dir.string() + "/").message, roc_path_message);
  EXPECT_EQ(read_user_roc_data(std::string("a\0b", 3)).message, roc_path_message);
  fs::remove_all(dir);
}

// A file its mode forbids fails like a missing one. Root reads files
// whatever their mode, so as root (CI) the reads run as the user nobody; the
// same file with a readable mode shows that user does read.
TEST(ReadUserRocData, UnreadableFile) {
  const fs::path dir = fs::temp_directory_path() / ("tarvek_locked_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
  const fs::path path = dir / "points.csv";
  std::ofstream(path) << "0.1,0.2\n";
  struct Case {
    const char* proves;
    fs::perms mode;
    const char* message;
  };
  const Case cases[] = {
      {"a file anyone may read is read", fs::perms::owner_read | fs::perms::others_read, ""},
      {"a file nobody may read fails like a missing one", fs::perms::none, roc_path_message},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proves);
    fs::permissions(path, c.mode);
    const testing::CheckEnd end = testing::as_unprivileged_user([&] {
      const UserRocReading got = read_user_roc_data(path);
      return got.message == c.message && (*c.message != 0 || got.data.x.size() == 1);
    });
    EXPECT_EQ(end, testing::CheckEnd::held) << (end == testing::CheckEnd::no_user ? "root could not become nobody" : "");
  }
  fs::remove_all(dir);
}

TEST(ReadUserRocData, LargeFileKeepsEveryRowInOrder) {
  const fs::path path = fs::temp_directory_path() / ("tarvek_large_" + std::to_string(::getpid()));
  const int rows = 300'000;  // crosses many read buffers; with a helper, read in two halves
  static_assert(300'000 * 18 > UserRocParser::split_from_bytes);
  {
    std::ofstream out(path);
    out << "FPR,TPR\r\n";
    for (int i = 0; i < rows; ++i) out << i << "e-6," << (rows - i) << "e-6\r\n";
  }
  for (int helpers : {0, 1}) {
    SCOPED_TRACE(std::to_string(helpers) + " helpers");
    const auto got = read_user_roc_data(path, helpers);
    ASSERT_EQ(got.message, "");
    ASSERT_EQ(got.data.x.size(), static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; i += 9973) {
      EXPECT_EQ(got.data.x[i], std::stod(std::to_string(i) + "e-6"));
      EXPECT_EQ(got.data.y[i], std::stod(std::to_string(rows - i) + "e-6"));
    }
  }
  fs::remove(path);
}

}  // namespace
}  // namespace tarvek::analysis

namespace tarvek::analysis {
namespace {

// Pressing again with a large file unchanged reuses what its bytes gave; a
// change anywhere, even one that keeps the size, parses it again, as does
// a file that failed. Compared on one thread and in two halves.
TEST(ReadUserRocData, ALargeFileReadAgainUnchangedIsNotParsedAgain) {
  for (int helpers : {0, 1}) {
    SCOPED_TRACE(helpers);
    const fs::path path = fs::temp_directory_path() / ("tarvek_memo_" + std::to_string(::getpid()));
    const int rows = 250'000;
    std::string text = "FPR,TPR\n";
    for (int i = 0; i < rows; ++i) text += std::to_string(i) + "e-6," + std::to_string(rows - i) + "e-6\n";
    ASSERT_GT(text.size(), UserRocParser::split_from_bytes);
    auto write = [&] { std::ofstream(path, std::ios::binary) << text; };
    write();
    UserRocFileMemo memo;
    const SharedUserRocReading first = read_user_roc_data(path, helpers, memo);
    ASSERT_EQ(first.message, "");
    EXPECT_EQ(*first.data, read_user_roc_data(path, 1).data);
    EXPECT_EQ(read_user_roc_data(path, helpers, memo).data, first.data);  // the very same data

    engine::SharedUserRocData last = first.data;
    const struct {
      const char* what;
      std::size_t from;  // the first digit from here is changed
      bool letter;       // into a letter, else into another digit
      const char* message;
    } edits[] = {{"a digit near the start", 20, false, ""},
                 {"a digit near the end", text.size() - 20, false, ""},
                 {"a letter in the middle", text.size() / 2, true, roc_format_message}};
    for (const auto& e : edits) {
      SCOPED_TRACE(e.what);
      std::size_t at = e.from;
      while (text[at] < '0' || text[at] > '9') ++at;
      text[at] = e.letter ? 'x' : text[at] == '9' ? '8' : static_cast<char>(text[at] + 1);
      write();
      const SharedUserRocReading again = read_user_roc_data(path, helpers, memo);
      EXPECT_NE(again.data, last);
      EXPECT_EQ(again.message, e.message);
      const UserRocReading plain = read_user_roc_data(path, 1);
      EXPECT_EQ(*again.data, plain.data);
      EXPECT_EQ(read_user_roc_data(path, helpers, memo).data, again.data);
      last = again.data;
    }
    // Readable again, shorter by its last line, then longer by it and one more.
    text[text.find('x')] = '5';
    const std::size_t cut = text.rfind('\n', text.size() - 2) + 1;
    const std::string tail = text.substr(cut);
    for (const std::string& changed : {text, text.substr(0, cut), text + "0.5,0.5\n"}) {
      SCOPED_TRACE(changed.size());
      text = changed;
      write();
      const SharedUserRocReading again = read_user_roc_data(path, helpers, memo);
      EXPECT_NE(again.data, last);
      EXPECT_EQ(again.message, "");
      EXPECT_EQ(*again.data, read_user_roc_data(path, 1).data);
      last = again.data;
      if (text.size() < cut + tail.size()) text += tail;
    }
    // A small file between two reads of the large one leaves the memo alone.
    EXPECT_EQ(read_user_roc_data(fixture("no_header.csv"), helpers, memo).message, "");
    EXPECT_EQ(read_user_roc_data(path, helpers, memo).data, last);
    fs::remove(path);
    EXPECT_EQ(read_user_roc_data(path, helpers, memo).message, roc_path_message);
  }
}

}  // namespace
}  // namespace tarvek::analysis
