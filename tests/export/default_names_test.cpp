#include "export/default_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace tarvek::exporting {
namespace {

TEST(DefaultNames, FigureNames) {
  EXPECT_EQ(roc_curve_name(15, 35), "ROC_curve_P15_Q35");
  EXPECT_EQ(roc_curve_name(1, 1000000000), "ROC_curve_P1_Q1000000000");

  struct Row {
    double f1, h1;
    const char* name;
  };
  const Row rows[] = {
      {0.65, 0.75, "Plot_075_065"},    // H1 first, the points removed
      {0.0, 1.0, "Plot_10_00"},        // at least one digit after the point
      {0.1235, 0.9, "Plot_09_01235"},
      {0.0001, 0.5, "Plot_05_00001"},  // the smallest accepted step stays plain
      {0.25, 0.2501, "Plot_02501_025"},
  };
  for (const Row& r : rows) EXPECT_EQ(plot_f1h1_name(r.f1, r.h1), r.name) << r.f1 << ", " << r.h1;
}

// Sets TZ while it lives.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
  }
  ~TimeZone() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(DefaultNames, ZipNameIsTheLocalTimeToTheSecond) {
  const std::time_t leap_evening = 1709251198;  // 2024-02-29 23:59:58 UTC
  struct Row {
    const char* tz;
    const char* name;
  };
  const Row rows[] = {
      {"UTC0", "TARVEK_20240229235958"},
      {"XXX-2", "TARVEK_20240301015958"},   // two hours east: the next day and month
      {"XXX+11", "TARVEK_20240229125958"},  // 24-hour clock
  };
  for (const Row& r : rows) {
    TimeZone zone(r.tz);
    EXPECT_EQ(zip_initial_name(leap_evening), r.name) << r.tz;
  }
  TimeZone zone("UTC0");
  EXPECT_EQ(zip_initial_name(946684800 + 3661), "TARVEK_20000101010101") << "two digits each";
}

}  // namespace
}  // namespace tarvek::exporting
