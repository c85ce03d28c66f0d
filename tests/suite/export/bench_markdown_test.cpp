#include "suite/export/bench_markdown.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/small_run.h"

namespace suite {
namespace {

using testing::smallRun;

TEST(BenchMarkdown, HyperfineColumnsRelativeToTheFastest) {
  auto result = smallRun();
  const auto markdown = benchMarkdown(result);
  EXPECT_TRUE(
      markdown.starts_with("| Command | Mean [ms] | Min [ms] | Max [ms] | Relative |\n"
                           "|:---|---:|---:|---:|---:|\n"
                           "| `ostra-oop` | 1300.0 ± 141.4 | 1200.0 | 1400.0 | 1.62 ± 0.18 |\n"
                           "| `ostra-plain` | 800.0 ± 0.0 | 800.0 | 800.0 | 1.00 |\n"))
      << markdown;
  EXPECT_NE(markdown.find("| `ostra-oop` | system | 900.0 | 100.0 |"), std::string::npos) << markdown;
  // Beside the medians, the mean with its standard deviation and the range, as other tools give them.
  EXPECT_NE(markdown.find("| Edition: mean ± σ (min … max) | Allocator | Construction [ms] |"),
            std::string::npos)
      << markdown;
  EXPECT_NE(markdown.find("| `ostra-oop` | system | 900.0 ± 141.4 (800.0 … 1000.0) |"), std::string::npos)
      << markdown;
  EXPECT_NE(markdown.find("| ostra-oop / ostra-plain | design | Construction | 2.00 | – |\n"),
            std::string::npos)
      << markdown;
  // A third run gives an interval, at the confidence three runs reach.
  auto third = result.runs[2];
  third.round = 2;
  third.phases.construction = 900;
  result.runs.push_back(third);
  const auto three = benchMarkdown(result);
  EXPECT_NE(
      three.find("| `ostra-oop` | system | 900.0 [800.0, 1000.0] (75.0%) | 100.0 [100.0, 100.0] (75.0%) |"),
      std::string::npos)
      << three;
}

}  // namespace
}  // namespace suite
