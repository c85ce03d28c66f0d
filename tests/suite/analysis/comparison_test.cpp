/*
 * Pairs of small bench records, an old and a new, go through compare, and the tests check the
 * verdicts, intervals, thresholds and warnings that come back. Records are either one row with
 * destruction times alone, for changes from 0 ms, or the shared bench of two Ostra editions in
 * which the tests vary the construction time. A verdict depends on the test's significance, the
 * noise threshold and the step of the clock, so the strict settings put the first two out of the
 * way to show the third. The texts made from a comparison are checked against the same results.
 */
#include "suite/analysis/comparison.h"
#include "suite/output/comparison_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// One row whose destruction took these milliseconds in each run.
ExportedBench destructionOf(const std::string& name, const std::vector<double>& runs) {
  ExportedBench record;
  record.name = name;
  record.context = nlohmann::json::object();
  record.rows.push_back({"reference-floor", {{"destruction", runs}}});
  return record;
}

struct FromZeroCase {
  // Also the suffix of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  std::vector<double> before;
  std::vector<double> after;
  Verdict verdict;
  bool shift;  // judged by its shift, having no share
  // The change between the medians: "from 0" when the old median is 0, and a percentage otherwise,
  // even where the verdict rests on the shift.
  std::string changeShown;
  std::string intervalShown = {};  // not looked at when empty
};

// GoogleTest finds this by the type of its argument and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const FromZeroCase& c, std::ostream* out) {
  *out << c.name;
}

class FromZero : public ::testing::TestWithParam<FromZeroCase> {};

// A phase that took 0 ms has no share to change by: the change is judged by the test and its shift, in
// milliseconds, so that a regression from 0 fails the gate.
TEST_P(FromZero, IsJudgedByItsShift) {
  const auto& c = GetParam();
  CompareSettings settings;
  // Destruction is the one metric these rows have, so it must be in the gate for anyRegression to
  // follow the verdict.
  settings.gate = {"destruction"};
  const auto comparison =
      compare(destructionOf("old.json", c.before), destructionOf("new.json", c.after), settings);
  const auto& change = find(comparison, "reference-floor", Metric::Destruction);
  EXPECT_EQ(change.verdict, c.verdict) << verdictText(change.verdict);
  // A change carries either a shift or an interval of shares, not both. One old run of 0 ms is
  // enough for the shift, whatever the old median is.
  EXPECT_EQ(change.shift.has_value(), c.shift);
  EXPECT_EQ(change.interval.has_value(), !c.shift);
  EXPECT_EQ(changeText(change), c.changeShown);
  if (!c.intervalShown.empty()) {
    EXPECT_EQ(judgedIntervalText(change, settings.noiseThreshold), c.intervalShown);
  }
  EXPECT_EQ(comparison.anyRegression(), c.verdict == Verdict::Regressed);
}

// The zero has to be among the old runs to matter: 40 to 0 is still a share, -100 %. With a single
// old 0 the medians 40 and 80 still read "+100.0%", while the verdict comes from the shift. In the
// last case the shift is 0.5 ms and 2 % of 40 is 0.8 ms, hence no change; its share, 1.25 %, is
// shown as "+1.2%".
INSTANTIATE_TEST_SUITE_P(
    Compare, FromZero,
    ::testing::Values(
        FromZeroCase{"ZeroToThirtyOdd",
                     std::vector<double>(10, 0),
                     {30, 31, 32, 33, 34, 35, 36, 37, 38, 39},
                     Verdict::Regressed,
                     true,
                     "from 0",
                     "[+32.0, +37.0] ms"},
        FromZeroCase{"FortyToZero", std::vector<double>(10, 40), std::vector<double>(10, 0),
                     Verdict::Improved, false, "-100.0%", "[-100.0%, -100.0%]"},
        FromZeroCase{"ZeroToZero", std::vector<double>(10, 0), std::vector<double>(10, 0), Verdict::NoChange,
                     true, "from 0", "[0.0, 0.0] ms"},
        FromZeroCase{"ZeroToAnOddMillisecond",
                     std::vector<double>(10, 0),
                     {0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                     Verdict::NoChange,
                     true,
                     "from 0"},
        FromZeroCase{"AZeroAmongTheOldRuns",
                     {0, 40, 40, 41, 40, 39, 40, 40, 41, 40},
                     std::vector<double>(10, 80),
                     Verdict::Regressed,
                     true,
                     "+100.0%"},
        // Beyond 0 but within 2 % of the old median of 40: no change, as a share of it would be.
        FromZeroCase{"AZeroAmongTheOldRunsWithinTheThreshold",
                     {0, 40, 40, 40, 40, 40, 40, 40, 40, 40},
                     std::vector<double>(10, 40.5),
                     Verdict::NoChange,
                     true,
                     "+1.2%"}),
    [](const auto& test) { return test.param.name; });

TEST(Compare, AFileWithItselfIsNoChangeEverywhere) {
  const auto record = recordOf(benchOf(90), machine(), "old.json");
  const auto comparison = compare(record, record, {});
  EXPECT_TRUE(comparison.contextWarnings.empty());
  // Two editions, each with every metric: a metric that compare skipped would show here, not pass
  // unseen in the loop.
  ASSERT_EQ(comparison.changes.size(), 2 * metricInfos().size());
  for (const auto& change : comparison.changes) {
    EXPECT_EQ(change.verdict, Verdict::NoChange) << change.command << " " << change.figure->key;
    EXPECT_EQ(change.change, 0);
  }
  EXPECT_FALSE(comparison.anyRegression());
}

// The construction medians are 92 and 72 ms, 2 above the number given to benchOf. That is -20 /
// 92, about -21.7 %, one way and +20 / 72, about +27.8 %, the other.
TEST(Compare, AFasterBuildIsImprovedAndASlowerOneRegressed) {
  const auto old = recordOf(benchOf(90), machine(), "old.json");
  const auto faster = recordOf(benchOf(70), machine(), "new.json");
  const auto better = compare(old, faster, {});
  const auto& construction = find(better, "ostra-oop", Metric::Construction);
  EXPECT_EQ(construction.verdict, Verdict::Improved);
  EXPECT_DOUBLE_EQ(*construction.before, 92);
  EXPECT_DOUBLE_EQ(*construction.after, 72);
  EXPECT_LT(*construction.pValue, 1e-6);
  // The whole interval must lie beyond the 2 % noise threshold, not just its middle.
  EXPECT_LT(construction.interval->high, -0.02);
  // benchOf varies only the object edition, so the plain one shows that a change in one row does
  // not reach another.
  EXPECT_EQ(find(better, "ostra-plain", Metric::Construction).verdict, Verdict::NoChange);
  EXPECT_FALSE(better.anyRegression());
  // The old record comes first: the same two records swapped turn the improvement into a
  // regression.
  const auto worse = compare(faster, old, {});
  EXPECT_EQ(find(worse, "ostra-oop", Metric::Construction).verdict, Verdict::Regressed);
  EXPECT_TRUE(worse.anyRegression());
}

// The same runs as measured by a trace, to the nanosecond.
BenchResult traced(BenchResult result) {
  for (auto& run : result.runs) {
    const auto& p = run.phases;
    // The phases go in as total, construction, destruction, find. The values stay the whole
    // milliseconds they were; only the resolution changes, to 1e-6 ms, so a traced and an untraced
    // bench differ in nothing but the step of their clock.
    run.measured = MeasuredPhases{{static_cast<double>(p.total), static_cast<double>(p.construction),
                                   static_cast<double>(p.destruction), static_cast<double>(p.find)},
                                  1e-6,
                                  true,
                                  std::nullopt};
  }
  return result;
}

TEST(Compare, AChangeWithinTheNoiseThresholdIsNoChange) {
  const auto old = recordOf(traced(benchOf(90)), machine(), "old.json");
  // 2 ms more: the interval of the change, [+1.1%, +3.3%], reaches within +-2 %.
  const auto slightly = recordOf(traced(benchOf(92)), machine(), "new.json");
  EXPECT_EQ(find(compare(old, slightly, {}), "ostra-oop", Metric::Construction).verdict, Verdict::NoChange);
  // Without a noise threshold and with a lenient significance, an interval that lies wholly above
  // 0 is enough for a regression. The runs must be traced for this, or the step of the clock would
  // still hold the verdict at no change.
  CompareSettings strict;
  strict.noiseThreshold = 0;
  strict.significance = 0.5;
  EXPECT_EQ(find(compare(old, slightly, strict), "ostra-oop", Metric::Construction).verdict,
            Verdict::Regressed);
}

// Whole milliseconds cannot show a change smaller than one of them: however low the noise threshold, a
// change whose interval reaches within one step of the smaller median is no change.
TEST(Compare, AChangeWithinOneStepOfTheClockIsNoChange) {
  CompareSettings strict;
  strict.noiseThreshold = 0;
  strict.significance = 0.5;
  const auto old = recordOf(benchOf(90), machine(), "old.json");
  const auto slightly = recordOf(benchOf(92), machine(), "new.json");
  const auto comparison = compare(old, slightly, strict);
  const auto& change = find(comparison, "ostra-oop", Metric::Construction);
  EXPECT_EQ(change.verdict, Verdict::NoChange);
  // One millisecond over the smaller median, 92: about 0.0109, which is within the tolerance of 1
  // / 90.
  EXPECT_NEAR(change.resolutionThreshold, 1.0 / 90, 1e-3);
  // With the noise threshold at 0, the clock's step is what is left to judge by.
  EXPECT_DOUBLE_EQ(judgedThreshold(change, strict), change.resolutionThreshold);
  // Ten milliseconds are several steps.
  const auto clearly = recordOf(benchOf(100), machine(), "new.json");
  // From 92 to 102 ms is about +10.9 %, ten times the step of 1.1 %.
  EXPECT_EQ(find(compare(old, clearly, strict), "ostra-oop", Metric::Construction).verdict,
            Verdict::Regressed);
  // Measured to the nanosecond, the step is no threshold worth the name.
  const auto fine = recordOf(traced(benchOf(90)), machine(), "fine.json");
  // The threshold comes from the median and the resolution, not from the change, so a record
  // compared with itself will do: 1e-6 / 92 is about 1.1e-8.
  EXPECT_LT(find(compare(fine, fine, strict), "ostra-oop", Metric::Construction).resolutionThreshold, 1e-7);
}

TEST(Compare, ContextDifferencesAndMissingEditionsAreTold) {
  auto oopOnly = benchOf(90);
  // The same edition twice: the second row gets the name "ostra-oop#2" and finds no partner in the
  // old file, while ostra-plain is missing from the new one.
  oopOnly.settings.rows = {benchRow(kOop), benchRow(kOop)};
  oopOnly.settings.cpus = {2, 3};
  auto preloaded = machine("g++ 13.1.0");
  preloaded.ldPreload = "libmimalloc.so.2";
  const auto old = recordOf(benchOf(90), machine(), "old.json");
  const auto now = recordOf(oopOnly, preloaded, "new.json");
  const auto comparison = compare(old, now, {});
  // The whole list is compared, so the order of the warnings and the absence of further ones are
  // checked too. A value that is not set reads "none", and an empty list of processors "[]".
  EXPECT_EQ(comparison.contextWarnings,
            (std::vector<std::string>{
                "the compiler differs: \"g++ 12.2.0\" in old.json, \"g++ 13.1.0\" in new.json",
                "the allocator (LD_PRELOAD) differs: none in old.json, \"libmimalloc.so.2\" in new.json",
                "the pinned processors differ: [] in old.json, [2,3] in new.json"}));
  EXPECT_EQ(comparison.onlyBefore, std::vector<std::string>{"ostra-plain"});
  EXPECT_EQ(comparison.onlyAfter, std::vector<std::string>{"ostra-oop#2"});
  const auto text = comparisonText(comparison, old, now, {});
  // The warnings come before the table, so that a reader meets them ahead of the figures they put
  // in doubt.
  EXPECT_TRUE(text.starts_with("warning: the compiler differs")) << text;
  EXPECT_NE(text.find("ostra-plain is only in old.json\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace suite
