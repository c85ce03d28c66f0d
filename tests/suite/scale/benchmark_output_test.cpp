/*
 * Checks how readBenchmarkOutput turns Google Benchmark's JSON into a ScalePoint, or into a cause
 * when it cannot. Each case is a complete output text, mostly built by wrapping benchmark entries
 * with benchmarks(), and one parameterised test asks it for FillTree/1000. The cases cover
 * repetitions, rows to be passed over, the optional peak memory counter, and values that are
 * missing, of the wrong type or out of range.
 */
#include "suite/scale/benchmark_output.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "suite/scale/scale.h"

namespace suite {
namespace {

// An empty cause means the output must be read and the figures are compared; otherwise the figures
// are ignored and only the start of the cause counts. A peak left at 0 stands for output without a
// peak_rss_kib counter.
struct OutputCase {
  const char* name;
  std::string output;
  double nsPerEntry;  // when read
  double entries;
  std::string cause;  // empty: read
  long peakResidentKiB = 0;
};

void PrintTo(const OutputCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadsBenchmarkOutput : public ::testing::TestWithParam<OutputCase> {};

// The same name is asked for in every case, so an output without that exact name has to be
// refused.
TEST_P(ReadsBenchmarkOutput, TheNamedBenchmarksCounters) {
  ScalePoint point;
  const auto cause = readBenchmarkOutput(GetParam().output, "FillTree/1000", point);
  if (GetParam().cause.empty()) {
    // The cause is dereferenced only when the assertion fails, which is just when there is one.
    ASSERT_FALSE(cause) << *cause;
    EXPECT_DOUBLE_EQ(point.nsPerEntry, GetParam().nsPerEntry);
    EXPECT_DOUBLE_EQ(point.entries, GetParam().entries);
    EXPECT_EQ(point.peakResidentKiB, GetParam().peakResidentKiB);
  } else {
    ASSERT_TRUE(cause);
    EXPECT_TRUE(cause->starts_with(GetParam().cause)) << *cause;
  }
}

// Takes the entries already joined by commas. With an empty string the document is still valid
// JSON with an empty list, which separates NotThere from NotJson.
std::string benchmarks(const std::string& entries) {
  return R"({"context": {"library_build_type": "release"}, "benchmarks": [)" + entries + "]}";
}

// A plain iteration row; its entries need not be a whole number.
const std::string kFill =
    R"({"name": "FillTree/1000", "run_name": "FillTree/1000", "run_type": "iteration", "entries": 1001.5,)"
    R"( "ns_per_entry": 120.0})";

// In the repetitions case the times 120, 100 and 200 have the median 120, and the entries 1001.5,
// 1000 and 1003 have 1001.5. The rows of 9 would shift both if they were taken in: one is an
// aggregate under the same run_name, the other is FillTree/10000, which merely begins with the
// name asked for. The peak is the largest instead, 5300 out of 5100 and 5300.0, and may be written
// as a fraction. A peak of 1e30 is a number but far beyond what a long can hold, so it is refused
// like text.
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
        OutputCase{"TheProgramsOwnPeakTheLargestOfItsRepetitions",
                   benchmarks(R"({"name": "FillTree/1000", "entries": 1000, "ns_per_entry": 100, )"
                              R"("peak_rss_kib": 5100},)"
                              R"({"name": "FillTree/1000", "entries": 1000, "ns_per_entry": 100, )"
                              R"("peak_rss_kib": 5300.0})"),
                   100, 1000, "", 5300},
        OutputCase{"APeakThatIsNoNumber",
                   benchmarks(R"({"name": "FillTree/1000", "entries": 1000, "ns_per_entry": 100, )"
                              R"("peak_rss_kib": "much"})"),
                   0, 0, "has a counter peak_rss_kib that is not a number of KiB"},
        OutputCase{"ANegativeTimePerEntry",
                   benchmarks(R"({"name": "FillTree/1000", "entries": 1000, "ns_per_entry": -5})"), 0, 0,
                   "has a counter ns_per_entry that is -5, which is no time per entry, in FillTree/1000"},
        OutputCase{"AnImpossiblyLongTimePerEntry",
                   benchmarks(R"({"name": "FillTree/1000", "entries": 1000, "ns_per_entry": 1e308})"), 0, 0,
                   "has a counter ns_per_entry that is 1e+308, which is no time per entry"},
        OutputCase{"NoEntriesMade",
                   benchmarks(R"({"name": "FillTree/1000", "entries": 0, "ns_per_entry": 100})"), 0, 0,
                   "has a counter entries that is 0, which is no count of entries made"},
        OutputCase{"AnEndlessPeak",
                   benchmarks(R"({"name": "FillTree/1000", "entries": 1000, "ns_per_entry": 100, )"
                              R"("peak_rss_kib": 1e30})"),
                   0, 0, "has a counter peak_rss_kib that is not a number of KiB"},
        OutputCase{"NoCounters", benchmarks(R"({"name": "FillTree/1000", "real_time": 3})"), 0, 0,
                   "has no counters entries and ns_per_entry"},
        OutputCase{"NotThere", benchmarks(""), 0, 0, "has no benchmark FillTree/1000"},
        OutputCase{"NotJson", "FillTree/1000  120 ns", 0, 0, "printed what is not Google Benchmark's JSON"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace suite
