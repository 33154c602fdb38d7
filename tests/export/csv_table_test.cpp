/*
 * Pins down how result tables become CSV: the form of each number, missing values, headers and
 * line ends, and then the files written from them. The text tests pass a table to csv_text and
 * either compare the whole text or split it into lines and fields and parse the numbers again. The
 * file tests use csv_text as the reference for write_csv_file, so they rely on the text tests for
 * the content itself. They also make writes fail and check what is left in the folder.
 */
#include "export/csv_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis_tables.h"
#include "engine/number_text.h"
#include "files/atomic_file.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace tarvek::exporting {
namespace {

using engine::ResultColumn;
using engine::ResultTable;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Only text closed by a line end becomes a line. After the loop, start is just past the last line
// end, so an unterminated rest shows up as start < text.size() and fails the check.
std::vector<std::string> lines_of(const std::string& text, std::string_view eol) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(eol, start)) != std::string::npos; start = end + eol.size())
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the text ends with a line end";
  return lines;
}

// Splits at every comma and knows no quoting, so it suits only names and values without commas. An
// empty line gives one empty field, which is how a missing value in a one-column table looks.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(line.substr(start, comma - start));
  fields.push_back(line.substr(start));
  return fields;
}

// What a careful reader gets back: empty is missing (NaN), the rest through from_chars.
double read_back(const std::string& field) {
  if (field.empty()) return nan;
  double v = 0;
  const auto res = std::from_chars(field.data(), field.data() + field.size(), v);
  EXPECT_EQ(res.ec, std::errc()) << field;
  // from_chars stops at the first character it cannot use and still reports success, so "1.5x"
  // would pass as 1.5 without this check of the end.
  EXPECT_EQ(res.ptr, field.data() + field.size()) << field;
  return v;
}

ResultTable one_column(std::vector<double> values) {
  return {"t", {ResultColumn{"v", std::move(values)}}};
}

// The grid resolution n sets the size of out_field, which has (n + 1)² rows: 4 keeps a run cheap,
// 300 gives 90601 rows.
engine::RunResults small_run(int n) {
  engine::RunInputs in;
  in.p = 15;
  in.q = 35;
  in.n = n;
  in.uauc = 0.51;
  in.f1 = 0.65;
  in.h1 = 0.75;
  return engine::calc_results(in, {});
}

TEST(CsvText, AwkwardDoublesInTheirShortestForm) {
  struct Row {
    double value;
    const char* text;
  };
  // The order matters in places: 0.0 and -0.0 are neighbours that compare equal but need different
  // texts, while the doubled nan and -inf rows put the same value twice in succession.
  const Row rows[] = {
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {1e-05, "1e-05"},                              // below 0.0001: exponent form
      {2.5e-05, "2.5e-05"},
      {0.0001, "0.0001"},                            // from here plain
      {9999999999999998.0, "9999999999999998.0"},    // plain up to below 1e16
      {1e16, "1e+16"},
      {123456789012345680.0, "1.2345678901234568e+17"},
      {5e-324, "5e-324"},                            // the smallest subnormal
      {0.0, "0.0"},
      {-0.0, "-0.0"},                                // the sign of zero survives
      {1.0, "1.0"},
      {nan, ""},                                     // missing
      {nan, ""},
      {inf, "inf"},
      {-inf, "-inf"},
      {-inf, "-inf"},
      {0.5, "0.5"},
  };
  std::vector<double> values;
  std::string expected = "v\n";
  for (const Row& r : rows) {
    values.push_back(r.value);
    expected += std::string(r.text) + "\n";
  }
  EXPECT_EQ(csv_text(one_column(values), LineEnd::lf), expected);
}

TEST(CsvText, EveryDoubleReadsBackToTheSameBits) {
  std::mt19937_64 rng(20240229);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The exponents reach past both ends of the double range: 10^-330 is 0 and 10^310 is infinity,
  // so the products include zeros, subnormals and infinities.
  std::uniform_int_distribution<int> exponent(-330, 310);
  std::vector<double> values;
  for (int k = 0; k < 200000; ++k) {
    double v;
    switch (k % 4) {
      case 0: v = std::bit_cast<double>(rng()); break;                       // any bit pattern
      case 1: v = unit(rng); break;                                          // p-values
      case 2: v = unit(rng) * std::pow(10.0, exponent(rng)); break;          // every magnitude
      default: v = std::nextafter(std::pow(10.0, k % 40 - 20), 0.0); break;  // just below the switch points
    }
    values.push_back(v);
    if (k % 97 == 0) values.push_back(v);  // a repeat takes the copied text
  }
  const std::vector<std::string> lines = lines_of(csv_text(one_column(values), LineEnd::lf), "\n");
  ASSERT_EQ(lines.size(), values.size() + 1);
  for (std::size_t k = 0; k < values.size(); ++k) {
    const double v = values[k];
    const std::string& field = lines[k + 1];
    const double back = read_back(field);
    // Random bit patterns include NaNs with various payloads. An empty field cannot carry a
    // payload, so these values leave before the comparison of bits.
    if (std::isnan(v)) {
      EXPECT_TRUE(field.empty()) << field;
      continue;
    }
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v)) << field;
    if (std::isinf(v)) continue;
    // Zero needs its own clause: it lies below 1e-4 and is still written plainly, as "0.0".
    const bool plain = v == 0 || (std::fabs(v) >= 1e-4 && std::fabs(v) < 1e16);
    EXPECT_EQ(field.find('e') == std::string::npos, plain) << field;
    if (plain) {
      EXPECT_NE(field.find('.'), std::string::npos) << field;
    }
  }
}

TEST(CsvText, OutPIsTwoLinesWithWholeNumbersAsIntegers) {
  const engine::RunResults r = small_run(4);
  const std::vector<std::string> lines = lines_of(csv_text(r.out_p, LineEnd::lf), "\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "p_Value,UserDefAUC,p,q,ifault");
  const std::vector<std::string> row = fields_of(lines[1]);
  ASSERT_EQ(row.size(), 5u);
  // The computed p-value is compared after parsing, since its digits are not known in advance; the
  // inputs below have fixed texts.
  EXPECT_EQ(read_back(row[0]), r.valys);
  EXPECT_EQ(row[1], "0.51");
  EXPECT_EQ(row[2], "15");
  EXPECT_EQ(row[3], "35");
  EXPECT_EQ(row[4], "0");

  const std::vector<std::string> f1h1 = lines_of(csv_text(r.out_F1H1, LineEnd::lf), "\n");
  ASSERT_EQ(f1h1.size(), 2u);
  EXPECT_EQ(f1h1[0], "p_Value,F1,H1,ifault,p,q,AUC");
  const std::vector<std::string> row2 = fields_of(f1h1[1]);
  EXPECT_EQ(row2[1], "0.65");
  // This table puts ifault before p and q, whereas out_p has it last, so the joined text also
  // checks the column order.
  EXPECT_EQ(row2[3] + "," + row2[4] + "," + row2[5], "0,15,35");
}

TEST(CsvText, LineEndsAreThePlatformsAndThereIsNoByteOrderMark) {
  // 9000000000 does not fit in 32 bits, and 1.0 beside it shows that a whole number keeps its ".0"
  // in a column of doubles.
  const ResultTable t{"t",
                      {ResultColumn{"a", std::vector<double>{0.5, 1.0}},
                       ResultColumn{"n", std::vector<std::int64_t>{-3, 9000000000}}}};
  EXPECT_EQ(csv_text(t, LineEnd::lf), "a,n\n0.5,-3\n1.0,9000000000\n");
  EXPECT_EQ(csv_text(t, LineEnd::crlf), "a,n\r\n0.5,-3\r\n1.0,9000000000\r\n");
  EXPECT_EQ(csv_text(ResultTable{"empty", {ResultColumn{"x", std::vector<double>{}}}}, LineEnd::crlf), "x\r\n")
      << "a table without rows is its header";
}

TEST(CsvText, ColumnsOfDifferentLengthsAreRefused) {
  const ResultTable t{"t",
                      {ResultColumn{"a", std::vector<double>{0.5, 1.0}},
                       ResultColumn{"b", std::vector<double>{0.5}}}};
  EXPECT_THROW(csv_text(t, LineEnd::lf), std::invalid_argument);
}

class CsvFileTest : public tarvek::testing::TempFolder {};

TEST_F(CsvFileTest, FileHoldsExactlyTheTextAcrossManyBufferFills) {
  // 90601 rows of three columns: several megabytes, so the buffer is handed on many times.
  const engine::RunResults r = small_run(300);
  for (LineEnd eol : {LineEnd::lf, LineEnd::crlf}) {
    // Both passes write the same name, so the second replaces the first and the file read after
    // the loop has CRLF line ends.
    write_csv_file(r.out_field, dir_ / "out_field.csv", eol);
    const std::string text = csv_text(r.out_field, eol);
    // Guards the test itself: a text below 2 MiB would no longer exercise repeated buffer fills.
    ASSERT_GT(text.size(), 2u << 20);
    EXPECT_EQ(read_all(dir_ / "out_field.csv"), text);
  }
  const std::vector<std::string> lines = lines_of(read_all(dir_ / "out_field.csv"), "\r\n");
  ASSERT_EQ(lines.size(), r.out_field.rows() + 1);
  const std::vector<double>& z = r.out_field.doubles("z");
  // A step of 997 shares no factor with the 301 points of a grid column, so the 91 sampled rows do
  // not stay at one position within it. An empty field would read back as NaN and fail, because
  // NaN equals nothing.
  for (std::size_t k = 0; k < z.size(); k += 997)
    EXPECT_EQ(read_back(fields_of(lines[k + 1])[2]), z[k]) << "row " << k;
  EXPECT_EQ(names_in(), std::set<std::string>{"out_field.csv"});
}

TEST_F(CsvFileTest, FailuresNameTheFileAndKeepAnEarlierOne) {
  const engine::RunResults r = small_run(100);
  // A regular file stands where the path needs a folder, so opening anything beneath it fails with
  // ENOTDIR.
  write_text(dir_ / "plain", "");
  try {
    write_csv_file(r.out_CL, dir_ / "plain" / "out_CL.csv", LineEnd::lf);
    ADD_FAILURE() << "no error";
  } catch (const files::FileError& e) {
    EXPECT_NE(std::string(e.what()).find((dir_ / "plain" / "out_CL.csv").string()), std::string::npos);
    EXPECT_EQ(e.reason(), std::strerror(ENOTDIR));
  }

  write_text(dir_ / "out_field.csv", "earlier");
  {
    // The table has 101² = 10201 rows, and even a row of "0.0,0.0," and a line end takes 9 bytes,
    // so at least 91809 bytes run into the limit of 65536. The limit object lives only in this
    // block, apart from the checks that follow.
    tarvek::testing::FileSizeLimit limit(64 * 1024);  // a disk that fills up part-way
    try {
      write_csv_file(r.out_field, dir_ / "out_field.csv", LineEnd::lf);
      ADD_FAILURE() << "no error";
    } catch (const files::FileError& e) {
      EXPECT_EQ(e.reason(), std::strerror(EFBIG));
    }
  }
  EXPECT_EQ(read_all(dir_ / "out_field.csv"), "earlier");

  // Uneven columns are a caller's mistake and not a file error, hence the other exception type.
  // The listing below shows that neither t.csv nor a partial file stays behind.
  const ResultTable uneven{"t", {ResultColumn{"a", std::vector<double>{1}}, ResultColumn{"b", std::vector<double>{}}}};
  EXPECT_THROW(write_csv_file(uneven, dir_ / "t.csv", LineEnd::lf), std::invalid_argument);
  EXPECT_EQ(names_in(), (std::set<std::string>{"out_field.csv", "plain"}));
}

}  // namespace
}  // namespace tarvek::exporting
