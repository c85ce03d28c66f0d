/*
 * Compares pairs of made-up benches and checks the verdicts together with the text that reports
 * them. The text depends on the number of runs as well as the figures, so one test uses two runs a
 * side and the other the default number.
 */
#include "suite/output/comparison_text.h"

#include <gtest/gtest.h>

#include <string>

#include "suite/analysis/comparison.h"
#include "suite/run/metrics.h"
#include "tests/support/compared_benches.h"

namespace suite {
namespace {

using testing::benchOf;
using testing::find;
using testing::machine;
using testing::recordOf;

TEST(Compare, FewRunsAreNotSignificant) {
  const auto old = recordOf(benchOf(90, 2), machine(), "old.json");
  const auto faster = recordOf(benchOf(70, 2), machine(), "new.json");
  // Two runs against two can never be apart by chance less often than one time in three, and the text
  // says so.
  const auto comparison = compare(old, faster, {});
  EXPECT_EQ(find(comparison, "ostra-oop", Metric::Construction).verdict, Verdict::NoChange);
  const auto text = comparisonText(comparison, old, faster, {});
  // Two against two runs can be arranged in 6 ways, so the least two-sided p-value is 2/6 = 0.333.
  // Three a side give 2/20 = 0.1, and four give 2/70 = 0.029, the first below 0.05.
  EXPECT_NE(
      text.find("With 2 and 2 runs no p-value can fall below 0.05 (the least is 0.333), so no change of "
                "them counts;\n4 runs on each side can reach it.\n"),
      std::string::npos)
      << text;
  // A bench against itself shows no change either, but with enough runs the hint must not appear.
  const auto many = recordOf(benchOf(90), machine(), "many.json");
  EXPECT_EQ(comparisonText(compare(many, many, {}), many, many, {}).find("can reach it"), std::string::npos);
}

TEST(Compare, TheTextHasOneRowPerEditionAndMetric) {
  const auto old = recordOf(benchOf(90), machine(), "old.json");
  const auto faster = recordOf(benchOf(70), machine(), "new.json");
  const auto text = comparisonText(compare(old, faster, {}), old, faster, {});
  EXPECT_NE(text.find("vantrel compare: old.json to new.json\n"), std::string::npos) << text;
  // 72 / 92 - 1 is -21.7 %.
  EXPECT_NE(text.find("ostra-oop    Construction [ms]   92.0   72.0  -21.7%  ["), std::string::npos) << text;
  EXPECT_NE(text.find("<0.001  improved\n"), std::string::npos) << text;
  EXPECT_NE(text.find("1 improved, 0 regressed, 13 no change."), std::string::npos) << text;
}

}  // namespace
}  // namespace suite
