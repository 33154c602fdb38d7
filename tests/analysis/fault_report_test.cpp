/*
 * Checks the text built from fault messages: a counted heading for each group that has messages,
 * one dashed line per message, critical ones first, and no newline at the end.
 */
#include "analysis/fault_report.h"

#include <gtest/gtest.h>

namespace tarvek::analysis {
namespace {

TEST(FaultReport, BlocksCriticalFirstJoinedByOneEmptyLine) {
  const struct {
    const char* what;
    FaultMessages messages;
    const char* report;
  } cases[] = {
      {"no messages", {}, ""},
      {"one of each",
       {{"P must be positive integer"},
        {"F₁ must have a numerical value in the closed interval [0, 1] (else: use of default value)"}},
       "Critical Errors (1x):\n - P must be positive integer\n\n"
       "Non Critical Errors (1x):\n"
       " - F₁ must have a numerical value in the closed interval [0, 1] (else: use of default value)"},
      {"two critical", {{"a", "b"}, {}}, "Critical Errors (2x):\n - a\n - b"},
      {"non-critical only", {{}, {"c"}}, "Non Critical Errors (1x):\n - c"},
  };
  // One loop runs all the rows, so the text in what tells which of them failed.
  for (const auto& c : cases) EXPECT_EQ(build_fault_report(c.messages), c.report) << c.what;
}

}  // namespace
}  // namespace tarvek::analysis
