/*
 * Checks the measurement of cost and memory per entry over growing budgets, from running the
 * programs to the summary and JSON made of the results. Fake microbenchmark programs are shell
 * scripts named after their edition with -bench added; runScale starts them from the directory in
 * its settings, and the points it collects go into scaleSummary and scaleJson. A failed program
 * leaves an error in its own points, and the run carries on. The bytes per entry are tested apart,
 * on points made by hand.
 */
#include "suite/scale/scale.h"
#include "suite/scale/scale_json.h"
#include "suite/scale/scale_summary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/fake_twins.h"
#include "tests/support/ostra_editions.h"
#include "tests/support/scale_points.h"

namespace suite {
namespace {

using namespace std::chrono_literals;
using testing::FakeTwinDir;
using testing::kOop;
using testing::kPlain;
using testing::point;

// The smallest budget serves as the base: at 10000 the peak grows by 4900 - 4000 = 900 KiB for
// 10000 - 1000 = 9000 more entries, which is 102.4 bytes per entry. The divisor is the entries
// really made, hence 1000004 - 1000 = 999004 for the largest budget.
TEST(BytesPerEntry, GrowthOfPeakMemoryOverTheSmallestBudgetsPerEntryMade) {
  ScaleResult result;
  result.settings.editions = {kOop};
  result.points = {point(0, ScalePhase::Construction, 1000, 1000, 4000),
                   point(0, ScalePhase::Construction, 10000, 10000, 4900),
                   point(0, ScalePhase::Construction, 1000000, 1000004, 100000),
                   // Only construction's processes count.
                   point(0, ScalePhase::Destruction, 100000, 100000, 90000)};
  // The base has nothing smaller to be compared with, so it gets no figure.
  EXPECT_EQ(bytesPerEntry(result, 0, 1000), std::nullopt);
  EXPECT_DOUBLE_EQ(*bytesPerEntry(result, 0, 10000), 900.0 * 1024 / 9000);
  EXPECT_DOUBLE_EQ(*bytesPerEntry(result, 0, 1000000), 96000.0 * 1024 / 999004);
  // This budget has a destruction point but none for construction.
  EXPECT_EQ(bytesPerEntry(result, 0, 100000), std::nullopt);
  // A peak read too late or too early, below the smallest budget's, gives no figure rather than a
  // negative one.
  result.points[1].peakResidentKiB = 3900;
  EXPECT_EQ(bytesPerEntry(result, 0, 10000), std::nullopt);
  result.points[1].peakResidentKiB = 4900;
  // Without a usable base the larger budgets lose their figure too, even though their own points
  // are fine.
  result.points[0].error = "crashed";
  EXPECT_EQ(bytesPerEntry(result, 0, 10000), std::nullopt);
}

// A microbenchmark program that answers its filter with a cost per entry: construction 100 ns, the
// missed search the budget / 1000 ns, destruction 50 ns; `extra` runs first. It lives long enough for its
// own peak memory to be read, as a real one does.
void addBench(FakeTwinDir& dir, const std::string& name, const std::string& extra = {}) {
  // The script insists on an anchored filter and JSON output, and strips the ^ and $ to get the
  // name. A wrong argument ends it with 9, 8 or 7, so the status in a point's error tells which
  // check failed. An `extra` that exits keeps the rest from running.
  dir.addScript(name, extra + R"(sleep 0.05
case "$1" in --benchmark_filter=^*) ;; *) exit 9 ;; esac
[ "$2" = --benchmark_format=json ] || exit 8
name=${1#--benchmark_filter=^}
name=${name%\$}
budget=${name#*/}
case "$name" in
  FillTree/*) ns=100 ;;
  FindPathMiss/*) ns=$((budget / 1000)) ;;
  ResetRoot/*) ns=50 ;;
  *) exit 7 ;;
esac
printf '{"context": {}, "benchmarks": [{"name": "%s", "run_type": "iteration", "entries": %s, "ns_per_entry": %s}]}\n' "$name" "$budget" "$ns"
)");
}

// Four budgets, three phases and two editions make 24 points. The progress texts fix the order:
// the edition changes fastest, then the phase, then the budget, so the editions are measured side
// by side.
TEST(RunScale, EveryBudgetPhaseAndEditionEachInItsOwnProcess) {
  FakeTwinDir dir;
  addBench(dir, "ostra-oop-bench");
  addBench(dir, "ostra-plain-bench", "echo 'out of memory' >&2; exit 3\n");
  const ScaleSettings settings{{kOop, kPlain}, dir.path(), 10s, {}};
  std::vector<std::string> started;
  // Called before a program starts with the number already done, and once more at the end with an
  // empty name, which gives "24/24 ".
  const auto result = runScale(settings, [&](std::size_t done, std::size_t total, const std::string& what) {
    started.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + what);
  });
  ASSERT_EQ(result.points.size(), 24u);
  EXPECT_EQ(started.front(), "0/24 ostra-oop FillTree/1000");
  EXPECT_EQ(started[1], "1/24 ostra-plain FillTree/1000");
  EXPECT_EQ(started[2], "2/24 ostra-oop FindPathMiss/1000");
  EXPECT_EQ(started.back(), "24/24 ");
  for (const long budget : kScaleBudgets) {
    const auto* search = result.find(0, ScalePhase::MissedSearch, budget);
    // find returns a pointer that is null for an absent point, so this has to stop the test before
    // the pointer is used.
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->ok()) << *search->error;
    EXPECT_DOUBLE_EQ(search->nsPerEntry, static_cast<double>(budget / 1000));
    EXPECT_DOUBLE_EQ(search->entries, static_cast<double>(budget));
    EXPECT_GT(search->peakResidentKiB, 0);
    const auto* failed = result.find(1, ScalePhase::Destruction, budget);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->error, "exited with status 3; its last error output: out of memory");
  }
  EXPECT_TRUE(result.anyFailed());

  const auto summary = scaleSummary(result);
  EXPECT_NE(summary.find("ostra-oop    Construction [ns/entry]   100.0  100.0   100.0    100.0"),
            std::string::npos)
      << summary;
  // The budget / 1000 ns of the fake search gives 1, 10, 100 and 1000 over the four budgets.
  EXPECT_NE(summary.find("             Missed search [ns/entry]    1.0   10.0   100.0   1000.0"),
            std::string::npos)
      << summary;
  // Failed points are shown as dashes in the table, and their causes are listed separately.
  EXPECT_NE(summary.find("ostra-plain  Construction [ns/entry]       –      –       –        –"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("  ostra-plain ResetRoot/1000000: exited with status 3"), std::string::npos)
      << summary;

  const auto json = scaleJson(result, {});
  ASSERT_EQ(json["editions"].size(), 2u);
  EXPECT_EQ(json["editions"][0]["program"], "ostra-oop-bench");
  // Index 3 is the largest of the four budgets, 1000000, where the fake search costs 1000 ns.
  EXPECT_EQ(json["editions"][0]["phases"]["missed_search"][3]["ns_per_entry"], 1000.0);
  EXPECT_EQ(json["editions"][0]["phases"]["missed_search"][3]["budget"], 1000000);
  EXPECT_EQ(json["editions"][1]["phases"]["construction"][0]["ok"], false);
  EXPECT_TRUE(json["editions"][1]["bytes_per_entry"][1]["bytes"].is_null());
}

TEST(RunScale, RepetitionsCountByTheirMedian) {
  FakeTwinDir dir;
  // The literal needs its own delimiter: the script contains a parenthesis followed by a quote,
  // which would end a plain raw string. The script exits with 6 unless the minimum time and the
  // repetitions arrive as third and fourth arguments.
  dir.addScript("ostra-oop-bench", R"sh(name=${1#--benchmark_filter=^}
name=${name%\$}
[ "$3" = --benchmark_min_time=0.01 ] && [ "$4" = --benchmark_repetitions=3 ] || exit 6
run() { printf '{"name": "%s", "run_type": "iteration", "entries": 10, "ns_per_entry": %s}' "$name" "$1"; }
printf '{"benchmarks": [%s, %s, %s]}\n' "$(run 1)" "$(run 9)" "$(run 2)"
)sh");
  ScaleSettings settings{{kOop}, dir.path(), 10s, "0.01"};
  settings.repetitions = 3;
  const auto result = runScale(settings);
  for (const auto& point : result.points) {
    ASSERT_TRUE(point.ok()) << *point.error;
    // Of 1, 9 and 2 the median is 2; the mean would be 4.
    EXPECT_DOUBLE_EQ(point.nsPerEntry, 2);
  }
}

// A program that ends at once, before the runner could sample it, still has the peak it reports itself.
TEST(RunScale, AProgramsOwnPeakIsTakenOverTheSampledOne) {
  FakeTwinDir dir;
  dir.addScript("ostra-oop-bench", R"sh(name=${1#--benchmark_filter=^}
name=${name%\$}
printf '{"benchmarks": [{"name": "%s", "entries": 10, "ns_per_entry": 1, "peak_rss_kib": 123456}]}\n' "$name"
)sh");
  const auto result = runScale(ScaleSettings{{kOop}, dir.path(), 10s, {}});
  ASSERT_EQ(result.points.size(), 12u);
  for (const auto& point : result.points) {
    ASSERT_TRUE(point.ok()) << *point.error;
    // The reported figure is far above what this short script uses, so a sampled peak could not be
    // mistaken for it.
    EXPECT_EQ(point.peakResidentKiB, 123456);
  }
}

TEST(RunScale, AMissingProgramFailsItsPointsOnly) {
  FakeTwinDir dir;
  addBench(dir, "ostra-oop-bench");
  // The edition without a program comes first, at index 0, to show that its failure does not keep
  // the next one from running.
  const ScaleSettings settings{{kPlain, kOop}, dir.path(), 10s, {}};
  const auto result = runScale(settings);
  for (const auto& point : result.points) {
    EXPECT_EQ(point.ok(), point.edition == 1) << (point.error ? *point.error : "");
    if (point.edition == 0) {
      EXPECT_EQ(point.error, "no microbenchmark program " + (dir.path() / "ostra-plain-bench").string());
    }
  }
}

}  // namespace
}  // namespace suite
