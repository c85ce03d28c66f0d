#include "suite/util/number_text.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

TEST(NumberText, ANegativeZeroReadsAsZero) {
  EXPECT_EQ(signedPercentText(-0.0001), "0.0%");
  EXPECT_EQ(percentText(-0.0004), "0.0%");
  EXPECT_EQ(measureText(-0.04), "0.0");
  EXPECT_EQ(signedPercentText(-0.0006), "-0.1%");
  EXPECT_EQ(signedPercentText(0.0001), "+0.0%");
}

// A figure judged against a mark shows which side of it it lies on.
TEST(NumberText, ADecidingFigureShowsItsSideOfTheMark) {
  const struct {
    double share;
    double threshold;
    const char* text;
  } percents[] = {
      {0.02037, 0.02, "+2.04%"},      // regressed: beyond +2 %, which "+2.0%" would hide
      {0.01996, 0.02, "+1.996%"},     // not beyond, though it rounds to 2.0 and to 2.00
      {-0.02037, 0.02, "-2.04%"},     // improved
      {0.973, 0.02, "+97.3%"},        // far from the mark: one decimal
      {0.0205, 0.02, "+2.1%"},        // apart from the mark at one decimal already
      {0.02, 0.02, "+2.0%"},          // on the mark itself, which is no change
      {0.0200001, 0.02, "+2.0000%"},  // as many digits as there are to give
  };
  for (const auto& c : percents) {
    EXPECT_EQ(signedPercentBeside(c.share, {c.threshold, -c.threshold}), c.text) << c.share;
  }
  EXPECT_EQ(pValueBeside(0.0498, 0.05), "0.0498");
  EXPECT_EQ(pValueBeside(0.0502, 0.05), "0.0502");
  EXPECT_EQ(pValueBeside(0.031, 0.05), "0.031");
  EXPECT_EQ(pValueBeside(0.0004, 0.05), "<0.001");
  EXPECT_EQ(pValueBeside(0.0004, 0.0005), "0.0004");
}

}  // namespace
}  // namespace suite
