#include "suite/run/interference.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "suite/export/bench_markdown.h"
#include "suite/export/html_report.h"
#include "suite/export/saved_bench.h"
#include "suite/output/summary_text.h"
#include "suite/run/protocol_client.h"
#include "tests/suite/run/road_trace.h"
#include "tests/support/fake_twins.h"

namespace suite {
namespace {

using namespace std::chrono_literals;
using testing::Behaviour;
using testing::FakeTwinDir;
using testing::RoadShape;

const Edition kOstra{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds};
// The report of every road of road_trace.h's default phases, whatever their time off the processor.
const std::string kRoadReport = testing::ostraReport("00:00:182", "00:00:040", "00:00:010", "00:00:130");

// 41 us of each 1 ms destruction off the processor: 4.1 % of it, 1.0 % of a construction, 0.3 % of a find.
constexpr RoadShape kPreempted{.offCpuNs = 41000};
constexpr RoadShape kQuiet{.offCpuNs = 0};

RunRecord runOf(const RoadShape& shape) {
  PressResult press;
  press.lines = testing::soundSearchLines();
  press.messages = {{"information", "Vantrel", kRoadReport}};
  press.traces = {testing::roadTrace(shape)};
  press.wallTime = 1500ms;
  RunRecord run;
  const auto cause = readRun(kOstra, press, run);
  EXPECT_FALSE(cause) << *cause;
  return run;
}

struct InterferenceCase {
  const char* name;
  RoadShape shape;
  std::string named;  // empty: not interfered
};

void PrintTo(const InterferenceCase& c, std::ostream* out) {
  *out << c.name;
}

class Interfered : public ::testing::TestWithParam<InterferenceCase> {};

TEST_P(Interfered, WhenATimedPhaseLostMoreThanItsShareOffTheProcessor) {
  const auto found = interference(runOf(GetParam().shape));
  EXPECT_EQ(found ? interferenceText(*found) : "", GetParam().named);
}

INSTANTIATE_TEST_SUITE_P(
    Traces, Interfered,
    ::testing::Values(InterferenceCase{"Quiet", kQuiet, ""},
                      // The largest share is named, here the shortest phase's.
                      InterferenceCase{"Preempted", kPreempted, "4.1% of its destruction off the processor"},
                      // 0.9 % of a destruction: below the share.
                      InterferenceCase{"BelowTheShare", {.offCpuNs = 9000}, ""},
                      // A twin without the counters shows no evidence either way.
                      InterferenceCase{"NoCounters", {.offCpuNs = 41000, .counters = false}, ""}),
    [](const auto& test) { return std::string(test.param.name); });

// A large share of a phase so short that its time off the processor is within what the counters'
// microseconds can be off by is no evidence.
TEST(Interference, NotWithinTheCountersStep) {
  RunRecord run;
  run.measured.emplace();
  run.measured->usage.emplace();
  auto& find = run.measured->usage->find;
  find = {.cpuNs = 180000, .offCpuNs = kLeastOffProcessorNs};
  EXPECT_FALSE(interference(run));
  find.offCpuNs = kLeastOffProcessorNs + 1;
  ASSERT_TRUE(interference(run));
  EXPECT_EQ(interferenceText(*interference(run)), "10.0% of its find off the processor");
}

TEST(Interference, NoneForAFailedRunOrOneWithoutATrace) {
  auto failed = runOf(kPreempted);
  failed.error = "killed by signal 11";
  EXPECT_FALSE(interference(failed));
  RunRecord reported;
  reported.phases = {182, 40, 10, 130};
  EXPECT_FALSE(interference(reported));
}

// A fake twin whose second press loses 4.1 % of its destruction to other work, its other presses none;
// each takes as long as the press it reports.
BenchSettings secondPressPreempted(FakeTwinDir& dir) {
  const auto counter = (dir.path() / "presses").string();
  const auto event = [](const RoadShape& shape) {
    return "printf '%s\\n' '" + testing::traceEvent(testing::roadTrace(shape)) + "'";
  };
  dir.add("ostra-oop",
          Behaviour::shows(kRoadReport, "sleep 0.2; n=$(cat '" + counter +
                                            "' 2>/dev/null || echo 0); echo $((n + 1)) > '" + counter +
                                            "'; if [ \"$n\" -eq 1 ]; then " + event(kPreempted) + "; else " +
                                            event(kQuiet) + "; fi"));
  BenchSettings settings;
  settings.rows = {benchRow(kOstra)};
  settings.runs = 3;
  settings.warmup = 0;
  settings.timeout = 5000ms;
  settings.twinDir = dir.path();
  return settings;
}

// What the summary says is what a saved bench says when it is read back.
std::string savedSummary(const BenchResult& result) {
  const auto read = readSavedBench(savedBenchJson(result, MachineContext{}), "bench.json");
  EXPECT_TRUE(std::holds_alternative<SavedBench>(read)) << std::get<std::string>(read);
  return benchSummary(std::get<SavedBench>(read).result);
}

TEST(Interference, TheInterferedRunIsNamedInTheSummaryAndTheExport) {
  FakeTwinDir dir;
  const auto result = runBench(secondPressPreempted(dir));
  ASSERT_EQ(result.runs.size(), 3u);
  const std::string text = benchSummary(result);
  EXPECT_NE(text.find("Interfered runs, a timed phase more than 1.0% of its time off the processor:\n"
                      "  ostra-oop run 2: 4.1% of its destruction off the processor\n"
                      "Other programs may have interfered"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("run 1:"), std::string::npos) << text;
  const auto exported = savedBenchJson(result, MachineContext{});
  EXPECT_EQ(exported["runs"][1]["interference"]["phase"], "destruction");
  EXPECT_NEAR(exported["runs"][1]["interference"]["off_cpu_share"].get<double>(), 0.041, 0.001);
  EXPECT_TRUE(exported["runs"][0]["interference"].is_null());
  EXPECT_EQ(exported["runs"][1]["off_cpu_ns"]["destruction"], 410000);
  EXPECT_TRUE(exported["repeated_runs"].empty());
  EXPECT_EQ(savedSummary(result), text);
  // The Markdown and HTML exports name it too.
  EXPECT_NE(
      benchMarkdown(result, {}).find("\n- ostra-oop run 2: 4.1% of its destruction off the processor\n"),
      std::string::npos);
  EXPECT_NE(
      htmlReport(result, MachineContext{}, std::nullopt)
          .find("<h2>Interfered runs</h2><p class=\"note\">A timed phase more than 1.0% of its time off the "
                "processor.</p><ul><li>ostra-oop run 2: 4.1% of its destruction off the processor</li></ul>"),
      std::string::npos);
}

// Beside a busy loop every run is interfered with: the summary names the first few and counts the rest,
// the Markdown export names each.
TEST(Interference, TheSummaryNamesTheFirstEightAndCountsTheRest) {
  BenchResult result;
  result.settings.rows = {benchRow(kOstra)};
  result.settings.runs = 11;
  result.settings.warmup = 0;
  for (std::size_t round = 0; round < 11; ++round) {
    auto run = runOf(kPreempted);
    run.round = round;
    result.runs.push_back(run);
  }
  result.rounds = 11;
  const auto text = benchSummary(result);
  EXPECT_NE(text.find("  ostra-oop run 8: 4.1% of its destruction off the processor\n"
                      "  and 3 more, of 11 (every one in the exports)\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("run 9:"), std::string::npos) << text;
  EXPECT_NE(
      benchMarkdown(result, {}).find("\n- ostra-oop run 11: 4.1% of its destruction off the processor\n"),
      std::string::npos);
}

TEST(Interference, ARepeatTakesTheInterferedRunsPlaceAndIsRecorded) {
  FakeTwinDir dir;
  auto settings = secondPressPreempted(dir);
  settings.repeatInterfered = 2;
  const auto result = runBench(settings);
  ASSERT_EQ(result.runs.size(), 3u);
  ASSERT_EQ(result.repeated.size(), 1u);
  EXPECT_TRUE(interference(result.repeated[0]));
  EXPECT_EQ(result.repeated[0].round, 1u);
  for (const auto& run : result.runs) {
    EXPECT_FALSE(interference(run));
  }
  const std::string text = benchSummary(result);
  EXPECT_NE(text.find("Run again, interfered with (--repeat-interfered 2):\n  ostra-oop run 2, once\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Other programs may have interfered"), std::string::npos) << text;
  const auto exported = savedBenchJson(result, MachineContext{});
  ASSERT_EQ(exported["repeated_runs"].size(), 1u);
  EXPECT_EQ(exported["repeated_runs"][0]["interference"]["phase"], "destruction");
  EXPECT_EQ(exported["context"]["settings"]["repeat_interfered"], 2);
  EXPECT_EQ(savedSummary(result), text);
}

}  // namespace
}  // namespace suite
