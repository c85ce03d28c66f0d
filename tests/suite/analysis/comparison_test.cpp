/*
 * Checks the verdicts reached when two recorded benches are compared, and the warnings given when
 * they were made under different conditions. Each test builds its records from a made-up bench,
 * whose argument shifts the construction times of ostra-oop, then compares old with new and looks
 * up one edition and metric. The order of the arguments matters: the first record is the one
 * before, and swapping the two turns an improvement into a regression.
 */
#include "suite/analysis/comparison.h"
#include "suite/output/comparison_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/run/metrics.h"
#include "tests/support/compared_benches.h"
#include "tests/support/ostra_editions.h"

namespace suite {
namespace {

using testing::benchOf;
using testing::find;
using testing::kOop;
using testing::machine;
using testing::recordOf;

TEST(Compare, AFileWithItselfIsNoChangeEverywhere) {
  const auto record = recordOf(benchOf(90), machine(), "old.json");
  const auto comparison = compare(record, record, {});
  EXPECT_TRUE(comparison.contextWarnings.empty());
  // One change for each metric of each of the two editions, so none is dropped for being equal.
  ASSERT_EQ(comparison.changes.size(), 2 * metricInfos().size());
  for (const auto& change : comparison.changes) {
    EXPECT_EQ(change.verdict, Verdict::NoChange) << change.command << " " << change.figure->key;
    EXPECT_EQ(change.change, 0);
  }
  EXPECT_FALSE(comparison.anyRegression());
}

TEST(Compare, AFasterBuildIsImprovedAndASlowerOneRegressed) {
  const auto old = recordOf(benchOf(90), machine(), "old.json");
  const auto faster = recordOf(benchOf(70), machine(), "new.json");
  const auto better = compare(old, faster, {});
  const auto& construction = find(better, "ostra-oop", Metric::Construction);
  EXPECT_EQ(construction.verdict, Verdict::Improved);
  // From 92 to 72 is a fall of about 21.7%.
  EXPECT_DOUBLE_EQ(*construction.before, 92);
  EXPECT_DOUBLE_EQ(*construction.after, 72);
  EXPECT_LT(*construction.pValue, 1e-6);
  // Even the upper end of the interval lies beyond the 2% noise threshold, so the whole interval
  // speaks for a real change.
  EXPECT_LT(construction.interval->high, -0.02);
  // Editions are judged separately: the faster ostra-oop leaves the verdict on ostra-plain alone.
  EXPECT_EQ(find(better, "ostra-plain", Metric::Construction).verdict, Verdict::NoChange);
  EXPECT_FALSE(better.anyRegression());
  const auto worse = compare(faster, old, {});
  EXPECT_EQ(find(worse, "ostra-oop", Metric::Construction).verdict, Verdict::Regressed);
  EXPECT_TRUE(worse.anyRegression());
}

TEST(Compare, AChangeWithinTheNoiseThresholdIsNoChange) {
  const auto old = recordOf(benchOf(90), machine(), "old.json");
  // 2 ms more: the interval of the change, [+1.1%, +3.3%], reaches within +-2 %.
  const auto slightly = recordOf(benchOf(92), machine(), "new.json");
  EXPECT_EQ(find(compare(old, slightly, {}), "ostra-oop", Metric::Construction).verdict, Verdict::NoChange);
  CompareSettings strict;
  // Without a threshold, an interval that starts at +1.1% lies wholly on the slower side. The
  // significance level is loosened too, so the same data now count as a regression.
  strict.noiseThreshold = 0;
  strict.significance = 0.5;
  EXPECT_EQ(find(compare(old, slightly, strict), "ostra-oop", Metric::Construction).verdict,
            Verdict::Regressed);
}

TEST(Compare, ContextDifferencesAndMissingEditionsAreTold) {
  auto oopOnly = benchOf(90);
  // The same edition twice: the first row is matched with the old ostra-oop, while the second is
  // named ostra-oop#2 and has no partner. The old ostra-plain is left without one as well.
  oopOnly.settings.rows = {benchRow(kOop), benchRow(kOop)};
  oopOnly.settings.cpus = {2, 3};
  auto preloaded = machine("g++ 13.1.0");
  preloaded.ldPreload = "libmimalloc.so.2";
  const auto old = recordOf(benchOf(90), machine(), "old.json");
  const auto now = recordOf(oopOnly, preloaded, "new.json");
  const auto comparison = compare(old, now, {});
  // The whole list is compared, so the order of the warnings counts too. An unset preload reads as
  // none and an empty processor list as [].
  EXPECT_EQ(comparison.contextWarnings,
            (std::vector<std::string>{
                "the compiler differs: \"g++ 12.2.0\" in old.json, \"g++ 13.1.0\" in new.json",
                "the allocator (LD_PRELOAD) differs: none in old.json, \"libmimalloc.so.2\" in new.json",
                "the pinned processors differ: [] in old.json, [2,3] in new.json"}));
  EXPECT_EQ(comparison.onlyBefore, std::vector<std::string>{"ostra-plain"});
  EXPECT_EQ(comparison.onlyAfter, std::vector<std::string>{"ostra-oop#2"});
  const auto text = comparisonText(comparison, old, now, {});
  EXPECT_TRUE(text.starts_with("warning: the compiler differs")) << text;
  EXPECT_NE(text.find("ostra-plain is only in old.json\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace suite
