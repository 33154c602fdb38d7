/*
 * Checks how results become text in the results pad, from the formatting of single numbers to the
 * lines and font tags of the whole panel. The fixture puts chosen values straight into the state
 * and results and calls the panel writer, so no calculation runs and the expected text is fixed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/widgets.h"
#include "shell/results_panel.h"
#include "support/gui_fixture.h"

namespace app = tarvek::app;
namespace shell = tarvek::shell;
namespace w = tarvek::app::w;
using tarvek::testing::GuiFixture;

TEST(PrintResult, RoundsThenPrintsShortest) {
  struct Row {
    double value;
    const char* text;
  };
  // Rounding is to decimal places, not significant digits: at 16 places 3e-17 becomes 0.0, while
  // 2.5e-05 keeps its value and prints with an exponent.
  const Row rows[] = {{3e-17, "0.0"},     {2.5e-05, "2.5e-05"}, {5e-05, "5e-05"},   {0.25, "0.25"},
                      {NAN, "nan"},       {0.0001, "0.0001"},   {1.0, "1.0"},       {0.0, "0.0"},
                      {0.45575118293, "0.45575118293"},  {1.0 / 3.0, "0.3333333333333333"}};
  for (const auto& r : rows) EXPECT_EQ(shell::print_result(r.value, 16), r.text) << r.value;
  EXPECT_EQ(shell::print_result(1.0 / 3.0, 15), "0.333333333333333");
  EXPECT_EQ(shell::print_input(0.51), "0.51");
  EXPECT_EQ(shell::print_input(1.0), "1.0");
}

namespace {

class ResultsPanel : public GuiFixture {
 protected:
  std::string line(int n) {
    return call({w::Results_pad, "get", std::to_string(n) + ".0", std::to_string(n) + ".end"});
  }
  std::string ranges(const char* tag) { return call({w::Results_pad, "tag", "ranges", tag}); }

  // Without data, area and PVAUC_file stay as RunResults creates them, which is how the writer is
  // given a run that had no input file.
  void show(std::int64_t p, bool with_data) {
    auto& s = app().state;
    s.p = p, s.q = 35, s.uauc = 0.51, s.f1 = 0.65, s.h1 = 0.75;
    tarvek::engine::RunResults r;
    r.valys = 0.4557512, r.mvals = 3e-17, r.mauc = 0.5842843;
    if (with_data) r.area = 0.76, r.PVAUC_file = 2.5e-05;
    app().results.tables = std::make_shared<tarvek::engine::RunResults>(r);
    shell::write_results_panel(app());
  }
};

TEST_F(ResultsPanel, InitialText) {
  EXPECT_EQ(call({w::Results_pad, "get", "1.0", "end-1c"}),
            "out_p:\n\n\n\n\nout_F1H1:\n\n\n\n\n\n\nFiles_data_ROC:");
  // The end index of a tag range is exclusive: the six characters of "out_p:" are 0 to 5.
  EXPECT_EQ(ranges("blue"), "1.0 1.6");
  EXPECT_EQ(ranges("dark_violet"), "6.0 6.9");
  EXPECT_EQ(ranges("dark_cyan_lime_green"), "13.0 13.15");
}

TEST_F(ResultsPanel, TextAndTagsAfterARunWithData) {
  show(7, true);
  EXPECT_EQ(line(2), "p-value of AUC = 0.4557512");
  EXPECT_EQ(line(3), "User defined AUC = 0.51");
  EXPECT_EQ(line(4), "P = 7, Q = 35");
  EXPECT_EQ(line(7), "p-value of k-ellipse (F₁, H₁) =");
  EXPECT_EQ(line(8), "0.0");
  EXPECT_EQ(line(11), "F₁= 0.65, H₁= 0.75");
  EXPECT_EQ(line(13), "Files_data_ROC:");
  EXPECT_EQ(line(15), "2.5e-05");
  EXPECT_EQ(line(17), "0.76");
  EXPECT_EQ(line(18), "P = 7, Q = 35");
  // ", Q =" in the small font: 4.5-4.10 for a one-digit P.
  const std::string small = ranges("small black");
  EXPECT_NE(small.find("4.0 4.3 4.5 4.10"), std::string::npos) << small;
  EXPECT_NE(small.find("18.0 18.4 18.5 18.10"), std::string::npos) << small;
  // Tk counts characters, not bytes, so F₁ spans two columns.
  EXPECT_NE(small.find("11.0 11.2 11.10 11.12"), std::string::npos) << small;
  const std::string violet = ranges("dark_violet");
  EXPECT_NE(violet.find("7.22 7.24 7.26 7.28"), std::string::npos) << violet;
  // A disabled Tk text ignores inserts from code too, so the writer must enable it and then
  // disable it again.
  EXPECT_EQ(option(w::Results_pad, "-state"), "disabled");
}

TEST_F(ResultsPanel, ThreeDigitPAndNoData) {
  show(123, false);
  // Two more digits in P shift the second range from 5-10 to 7-12.
  EXPECT_NE(ranges("small black").find("4.0 4.3 4.7 4.12"), std::string::npos) << ranges("small black");
  EXPECT_EQ(line(13), "No input file");
  for (int n = 14; n <= 18; ++n) EXPECT_EQ(line(n), "") << n;
  // A missing line also reads as empty, so this proves that the panel keeps its 18 lines.
  EXPECT_EQ(call({w::Results_pad, "index", "end-1c"}), "18.0");
}

}  // namespace
