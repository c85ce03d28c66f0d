#include "suite/scale/scale.h"
#include "suite/scale/benchmark_output.h"
#include "suite/scale/scale_json.h"
#include "suite/scale/scale_summary.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "suite/scale/scale_chart.h"
#include "tests/support/fake_twins.h"

namespace suite {
namespace {

using namespace std::chrono_literals;
using testing::FakeTwinDir;

const Edition kOop{
    .name = "ostra-oop", .family = "ostra", .design = "oop", .format = ReportFormat::MinutesSeconds};
const Edition kPlain{
    .name = "ostra-plain", .family = "ostra", .design = "plain", .format = ReportFormat::MinutesSeconds};

struct OutputCase {
  const char* name;
  std::string output;
  double nsPerEntry;  // when read
  double entries;
  std::string cause;  // empty: read
};

void PrintTo(const OutputCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadsBenchmarkOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ReadsBenchmarkOutput, TheNamedBenchmarksCounters) {
  ScalePoint point;
  const auto cause = readBenchmarkOutput(GetParam().output, "FillTree/1000", point);
  if (GetParam().cause.empty()) {
    ASSERT_FALSE(cause) << *cause;
    EXPECT_DOUBLE_EQ(point.nsPerEntry, GetParam().nsPerEntry);
    EXPECT_DOUBLE_EQ(point.entries, GetParam().entries);
  } else {
    ASSERT_TRUE(cause);
    EXPECT_TRUE(cause->starts_with(GetParam().cause)) << *cause;
  }
}

std::string benchmarks(const std::string& entries) {
  return R"({"context": {"library_build_type": "release"}, "benchmarks": [)" + entries + "]}";
}

const std::string kFill =
    R"({"name": "FillTree/1000", "run_name": "FillTree/1000", "run_type": "iteration", "entries": 1001.5,)"
    R"( "ns_per_entry": 120.0})";

INSTANTIATE_TEST_SUITE_P(
    Outputs, ReadsBenchmarkOutput,
    ::testing::Values(
        OutputCase{"One", benchmarks(kFill), 120, 1001.5, ""},
        OutputCase{"RepetitionsByTheirMedianAggregatesAndOthersLeftOut",
                   benchmarks(kFill + "," +
                              R"({"name": "FillTree/1000", "run_type": "iteration", )"
                              R"("entries": 1000, "ns_per_entry": 100},)"
                              R"({"name": "FillTree/1000", "run_type": "iteration", )"
                              R"("entries": 1003, "ns_per_entry": 200},)"
                              R"({"name": "FillTree/1000_mean", "run_name": "FillTree/1000", )"
                              R"("run_type": "aggregate", "entries": 9, "ns_per_entry": 9},)"
                              R"({"name": "FillTree/10000", "entries": 9, "ns_per_entry": 9})"),
                   120, 1001.5, ""},
        OutputCase{
            "Error",
            benchmarks(R"({"name": "FillTree/1000", "error_occurred": true, "error_message": "no memory"})"),
            0, 0, "reported an error: no memory"},
        OutputCase{"NoCounters", benchmarks(R"({"name": "FillTree/1000", "real_time": 3})"), 0, 0,
                   "has no counters entries and ns_per_entry"},
        OutputCase{"NotThere", benchmarks(""), 0, 0, "has no benchmark FillTree/1000"},
        OutputCase{"NotJson", "FillTree/1000  120 ns", 0, 0, "printed what is not Google Benchmark's JSON"}),
    [](const auto& test) { return test.param.name; });

ScalePoint point(std::size_t edition, ScalePhase phase, long budget, double entries, long kib) {
  ScalePoint made;
  made.edition = edition;
  made.phase = phase;
  made.budget = budget;
  made.entries = entries;
  made.peakResidentKiB = kib;
  made.nsPerEntry = 10;
  return made;
}

TEST(BytesPerEntry, GrowthOfPeakMemoryOverTheSmallestBudgetsPerEntryMade) {
  ScaleResult result;
  result.settings.editions = {kOop};
  result.points = {point(0, ScalePhase::Construction, 1000, 1000, 4000),
                   point(0, ScalePhase::Construction, 10000, 10000, 4900),
                   point(0, ScalePhase::Construction, 1000000, 1000004, 100000),
                   // Only construction's processes count.
                   point(0, ScalePhase::Destruction, 100000, 100000, 90000)};
  EXPECT_EQ(bytesPerEntry(result, 0, 1000), std::nullopt);
  EXPECT_DOUBLE_EQ(*bytesPerEntry(result, 0, 10000), 900.0 * 1024 / 9000);
  EXPECT_DOUBLE_EQ(*bytesPerEntry(result, 0, 1000000), 96000.0 * 1024 / 999004);
  EXPECT_EQ(bytesPerEntry(result, 0, 100000), std::nullopt);
  result.points[0].error = "crashed";
  EXPECT_EQ(bytesPerEntry(result, 0, 10000), std::nullopt);
}

// A microbenchmark program that answers its filter with a cost per entry: construction 100 ns, the
// missed search the budget / 1000 ns, destruction 50 ns; `extra` runs first. It lives long enough for its
// own peak memory to be read, as a real one does.
void addBench(FakeTwinDir& dir, const std::string& name, const std::string& extra = {}) {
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

TEST(RunScale, EveryBudgetPhaseAndEditionEachInItsOwnProcess) {
  FakeTwinDir dir;
  addBench(dir, "ostra-oop-bench");
  addBench(dir, "ostra-plain-bench", "echo 'out of memory' >&2; exit 3\n");
  const ScaleSettings settings{{kOop, kPlain}, dir.path(), 10s, {}};
  std::vector<std::string> started;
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
  EXPECT_NE(summary.find("             Missed search [ns/entry]    1.0   10.0   100.0   1000.0"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("ostra-plain  Construction [ns/entry]       –      –       –        –"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("  ostra-plain ResetRoot/1000000: exited with status 3"), std::string::npos)
      << summary;

  const auto json = scaleJson(result, {});
  ASSERT_EQ(json["editions"].size(), 2u);
  EXPECT_EQ(json["editions"][0]["program"], "ostra-oop-bench");
  EXPECT_EQ(json["editions"][0]["phases"]["missed_search"][3]["ns_per_entry"], 1000.0);
  EXPECT_EQ(json["editions"][0]["phases"]["missed_search"][3]["budget"], 1000000);
  EXPECT_EQ(json["editions"][1]["phases"]["construction"][0]["ok"], false);
  EXPECT_TRUE(json["editions"][1]["bytes_per_entry"][1]["bytes"].is_null());
}

TEST(RunScale, RepetitionsCountByTheirMedian) {
  FakeTwinDir dir;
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
    EXPECT_DOUBLE_EQ(point.nsPerEntry, 2);
  }
}

TEST(RunScale, AMissingProgramFailsItsPointsOnly) {
  FakeTwinDir dir;
  addBench(dir, "ostra-oop-bench");
  const ScaleSettings settings{{kPlain, kOop}, dir.path(), 10s, {}};
  const auto result = runScale(settings);
  for (const auto& point : result.points) {
    EXPECT_EQ(point.ok(), point.edition == 1) << (point.error ? *point.error : "");
    if (point.edition == 0) {
      EXPECT_EQ(point.error, "no microbenchmark program " + (dir.path() / "ostra-plain-bench").string());
    }
  }
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(ScaleChart, ALinePerEditionAndPhaseAndPerEditionsMemory) {
  ScaleResult result;
  result.settings.editions = {
      kOop, {.name = "a<b", .family = "x", .design = "oop", .format = ReportFormat::HoursMillis}};
  for (std::size_t e = 0; e < 2; ++e) {
    for (const auto& phase : scalePhases()) {
      for (const long budget : kScaleBudgets) {
        result.points.push_back(
            point(e, phase.phase, budget, static_cast<double>(budget), 4000 + budget / 10));
      }
    }
  }
  const auto svg = scaleChartSvg(result);
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 80);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  // Two editions times three phases, two memory lines and three in the legend.
  EXPECT_EQ(occurrences(svg, "<polyline"), 2u * 3 + 2 + 3);
  EXPECT_NE(svg.find("a&lt;b"), std::string::npos);
  EXPECT_EQ(svg.find("a<b"), std::string::npos);
  // Both budget axes in powers of ten; the exact budget where a point tells its figure.
  EXPECT_EQ(svg.find(">1 000 000<"), std::string::npos);
  EXPECT_EQ(occurrences(svg, ">10⁶<"), 2u);
  // One repetition is no median.
  EXPECT_NE(svg.find("Each point the ns per entry of one microbenchmark"), std::string::npos);
  // 4000 + budget / 10 KiB over `budget` entries: 102.4 bytes per entry.
  EXPECT_NE(svg.find("ostra-oop at 1 000 000: 102.4 bytes per entry"), std::string::npos);
}

}  // namespace
}  // namespace suite
