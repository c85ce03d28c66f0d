#include "suite/export/comparison_json.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

// The medians of a change: sums of whole milliseconds, and walls of whole nanoseconds in milliseconds.
TEST(ComparisonJson, WritesFiguresWithoutTheirLastBitsOfRounding) {
  const struct {
    double value;
    const char* written;
  } cases[] = {
      {26.000000000000004, "26.0"},              // 0.1 + ... summed in milliseconds
      {186.23841149999998, "186.2384115"},       // 186238411.5 ns
      {0.123456789012345, "0.123456789012345"},  // 15 digits that are real stay
      {1e-9, "1e-09"},
  };
  for (const auto& c : cases) {
    Comparison comparison;
    Change change;
    change.figure = findFigure("construction");
    change.before = c.value;
    change.after = c.value;
    change.change = 0;
    change.interval = Interval{c.value, c.value, 0.95};
    comparison.changes.push_back(change);
    const auto written = comparisonJson(comparison)["changes"][0];
    EXPECT_EQ(written["old_median"].dump(), c.written) << c.value;
    EXPECT_EQ(written["new_median"].dump(), c.written) << c.value;
    EXPECT_EQ(written["interval"][0].dump(), c.written) << c.value;
  }
}

}  // namespace
}  // namespace suite
