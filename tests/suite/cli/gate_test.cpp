// The regression gate of `compare` and `bench --baseline`: each case exits with its status, and a gate
// never passes on a comparison of nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "suite/cli/command_line.h"
#include "suite/cli/verdict_options.h"
#include "suite/export/bench_json.h"
#include "tests/support/fake_twins.h"
#include "tests/support/schema_checker.h"
#include "tests/support/vantrel_run.h"

namespace suite {
namespace {

using nlohmann::json;
using testing::Behaviour;
using testing::FakeTwinDir;
using testing::runVantrel;
using testing::VantrelRun;

const Edition kOop{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds};
const Edition kPlain{"ostra-plain", "ostra", "plain", ReportFormat::MinutesSeconds};

// Twelve rounds of `rows`; ostra-oop's destruction takes `destruction` ms, everything else steady noise.
// `failed`: every run failed. `counted`: the runs ran under callgrind, construction costing
// `destruction` million instructions as well.
BenchResult benchOf(std::vector<BenchRow> rows, std::uint64_t destruction, bool failed = false,
                    bool counted = false) {
  BenchResult result;
  result.settings.rows = std::move(rows);
  result.settings.runs = 12;
  result.rounds = 12;
  // Marks the bench as counted; nothing is started from this path, as the runs below are made up
  // in memory.
  if (counted) {
    result.settings.instructionCounter = "/usr/bin/valgrind";
  }
  for (std::size_t round = 0; round < 12; ++round) {
    for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
      RunRecord run;
      run.row = e;
      run.round = round;
      // Depends on round and row alone, so two benches of the same rows carry the same noise and
      // differ by `destruction` alone. Row 0 goes 0, 2, 4, 1, 3 and starts again; row 1 goes 3, 0,
      // 2, 4, 1.
      const std::uint64_t noise = (round * 7 + e * 3) % 5;
      const std::uint64_t released = result.settings.rows[e].edition.name == kOop.name ? destruction : 50;
      // Total, construction, destruction and find in ms; the total is the sum of the other three.
      // With `released` 50 and noise 2 that is 252 = 102 + 50 + 100. Raising `released` to 80
      // makes it 282, so a slower destruction regresses two figures, the total as well.
      run.phases = {200 + released + noise, 100 + noise, released, 100};
      // Between 0.400 and 0.404 s whatever `destruction` is, so wall and CPU time cannot regress
      // between two of these benches, and the phases fit within it.
      run.wallSeconds = 0.4 + static_cast<double>(noise) / 1000;
      run.cpuSeconds = run.wallSeconds;
      run.peakResidentKiB = 13000;
      run.exitCode = 0;
      if (counted) {
        // The first count is construction's: 50 million against 80 million for a `destruction` of
        // 50 and 80, with at most 4 instructions of noise. The construction time in `phases` does
        // not move with it.
        run.instructions = InstructionCounts{released * 1000000 + noise, 500000000, 300000000, 0, 20, 10};
      }
      // The phases and the exit code 0 stay filled in: the error alone makes a run count as
      // failed, and the comparison must then leave its figures out.
      if (failed) {
        run.error = "killed by signal 11";
      }
      result.runs.push_back(run);
    }
  }
  return result;
}

// GoogleTest builds a new fixture for each test, so file names may repeat from one test to the
// next.
class Gate : public ::testing::Test {
 protected:
  // Saves `result` through benchJson() and returns the path to pass on the command line. The
  // stream is a temporary, closed and so flushed at the end of its statement, before a caller can
  // read the file.
  std::string file(const std::string& name, const BenchResult& result) const {
    const auto path = (dir_.path() / name).string();
    std::ofstream(path) << benchJson(result, {}).dump();
    return path;
  }

  FakeTwinDir dir_;
};

// One command line and what must come of it. The parameters are made before a fixture exists, so
// they cannot hold paths of its folder; the test body turns the "@NAME" words into paths.
struct GateCase {
  const char* name;
  std::vector<std::string> arguments;  // "@NAME" is the file NAME of the fixture
  int status;
  // Looked for as a piece of both streams joined, so a case does not fix which of the two carries
  // it.
  std::string told;  // in standard output or error
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const GateCase& c, std::ostream* out) {
  *out << c.name;
}

// Gate already derives from ::testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class GateCases : public Gate, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateCases, ExitWithTheirStatus) {
  const auto system = benchRow(kOop);
  const auto mimalloc = benchRow(kOop, Allocator::Mimalloc);
  // ostra-plain crashed in every run, while ostra-oop is as in the old bench.
  auto plainFailed = benchOf({benchRow(kOop), benchRow(kPlain)}, 50);
  // `row` is the index into the rows given to benchOf() above, so 1 is ostra-plain. ostra-oop
  // keeps its twelve good runs, which leaves one row to compare and one to warn of.
  for (auto& run : plainFailed.runs) {
    if (run.row == 1) {
      run.error = "killed by signal 11";
    }
  }
  // A destruction of 50 ms is the old state and 80 the slower one. @system has 80 so that pairing
  // @mimalloc with it by --match shows a regression; without --match the two share no row name,
  // ostra-oop+mimalloc against ostra-oop.
  const std::map<std::string, std::string> files{
      {"@old", file("old.json", benchOf({benchRow(kOop), benchRow(kPlain)}, 50))},
      {"@slower", file("slower.json", benchOf({benchRow(kOop), benchRow(kPlain)}, 80))},
      {"@failed", file("failed.json", benchOf({benchRow(kOop), benchRow(kPlain)}, 50, true))},
      {"@mimalloc", file("mimalloc.json", benchOf({mimalloc}, 50))},
      {"@system", file("system.json", benchOf({system}, 80))},
      {"@counted", file("counted.json", benchOf({benchRow(kOop), benchRow(kPlain)}, 50, false, true))},
      {"@oop-only", file("oop-only.json", benchOf({benchRow(kOop)}, 50))},
      {"@oop-only-slower", file("oop-only-slower.json", benchOf({benchRow(kOop)}, 80))},
      {"@plain-failed", file("plain-failed.json", plainFailed)},
      {"@counted-slower",
       file("counted-slower.json", benchOf({benchRow(kOop), benchRow(kPlain)}, 80, false, true))},
  };
  std::vector<std::string> arguments;
  for (const auto& word : GetParam().arguments) {
    // Only a whole word is replaced, so "ostra-oop+mimalloc=ostra-oop" or an empty argument
    // reaches the program as written.
    arguments.push_back(files.contains(word) ? files.at(word) : word);
  }
  const auto outcome = runVantrel(arguments);
  EXPECT_EQ(outcome.status, GetParam().status) << outcome.out << outcome.err;
  EXPECT_NE((outcome.out + outcome.err).find(GetParam().told), std::string::npos)
      << outcome.out << outcome.err;
}

// Many cases differ from a neighbour by one option. @old against @slower exits with 3 under
// --fail-on-regression and with 0 without it. Gating find,wall passes, though the table still
// shows "regressed *", while find,destruction fails. Files with no row in common are a usage error
// with or without the gate. When a regression and a missing row meet, the status is 3 and the
// warning is still told. The lambda names the tests, so case names must be unique and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Compare, GateCases,
    ::testing::Values(
        GateCase{"ItselfPasses", {"compare", "@old", "@old", "--fail-on-regression"}, 0, "0 regressed"},
        GateCase{
            "ARegressionIsThree", {"compare", "@old", "@slower", "--fail-on-regression"}, 3, "regressed\n"},
        GateCase{"ARegressionWithoutTheGateIsTold", {"compare", "@old", "@slower"}, 0, "2 regressed"},
        GateCase{"NoRowMatchedIsNothingToCompare",
                 {"compare", "@mimalloc", "@system", "--fail-on-regression"},
                 kExitUsage,
                 "nothing to compare: no row of"},
        GateCase{"NoRowMatchedIsNothingToCompareWithoutTheGateToo",
                 {"compare", "@mimalloc", "@system"},
                 kExitUsage,
                 "--match OLD=NEW"},
        GateCase{"EveryMatchedRowWithoutDataIsNothingToCompare",
                 {"compare", "@old", "@failed", "--fail-on-regression"},
                 kExitUsage,
                 "nothing to compare: every matched row is \"no data\""},
        GateCase{"MatchPairsRowsOfOtherNames",
                 {"compare", "@mimalloc", "@system", "--match", "ostra-oop+mimalloc=ostra-oop",
                  "--fail-on-regression"},
                 3,
                 "ostra-oop+mimalloc → ostra-oop  Construction"},
        GateCase{"MatchOfAnUnknownRow",
                 {"compare", "@mimalloc", "@system", "--match", "ostra-oop+jemalloc=ostra-oop"},
                 kExitUsage,
                 "has no row ostra-oop+jemalloc (its rows: ostra-oop+mimalloc)"},
        GateCase{
            "MatchWithoutEquals", {"compare", "@old", "@old", "--match", "ostra-oop"}, kExitUsage, "OLD=NEW"},
        GateCase{"GateLeavesOutWhatItDoesNotName",
                 {"compare", "@old", "@slower", "--gate", "find,wall", "--fail-on-regression"},
                 0,
                 "regressed *"},
        GateCase{"GateNamesTheRegressed",
                 {"compare", "@old", "@slower", "--gate", "find,destruction", "--fail-on-regression"},
                 3,
                 "2 regressed"},
        GateCase{
            "GateOfAnUnknownFigure", {"compare", "@old", "@old", "--gate", "speed"}, kExitUsage, "\"speed\""},
        GateCase{"InstructionsAgainstTimesAreRefused",
                 {"compare", "@counted", "@old", "--fail-on-regression"},
                 kExitUsage,
                 "counts instructions under callgrind and"},
        GateCase{"InstructionsAreComparedPerPhase",
                 {"compare", "@counted", "@counted-slower", "--gate", "construction_instructions",
                  "--fail-on-regression"},
                 3,
                 "Construction instructions [M]"},
        GateCase{"InstructionGateWithoutCounts",
                 {"compare", "@old", "@old", "--gate", "find_instructions"},
                 kExitUsage,
                 "only where both benches count them"},
        // A row the gate cannot look at is always told, and fails it when asked.
        GateCase{"AMissingRowIsWarnedOf",
                 {"compare", "@old", "@oop-only", "--fail-on-regression"},
                 0,
                 "warning: ostra-plain is in "},
        GateCase{"AMissingRowFailsOnMissing",
                 {"compare", "@old", "@oop-only", "--fail-on-regression", "--fail-on-missing"},
                 kExitUsage,
                 "oop-only.json: it is not compared"},
        GateCase{"ARowWithoutASuccessfulRunIsWarnedOf",
                 {"compare", "@old", "@plain-failed", "--fail-on-regression"},
                 0,
                 "warning: ostra-plain has no successful run in "},
        GateCase{"ARowWithoutASuccessfulRunFailsOnMissing",
                 {"compare", "@old", "@plain-failed", "--fail-on-missing"},
                 kExitUsage,
                 "plain-failed.json: it is not compared"},
        GateCase{"ARegressionBeforeAMissingRow",
                 {"compare", "@old", "@oop-only-slower", "--fail-on-regression", "--fail-on-missing"},
                 3,
                 "warning: ostra-plain is in "},
        GateCase{"EmptyFileName", {"compare", "", "@old"}, kExitUsage, "the file name is empty"},
        GateCase{"MissingFileSaysWhy",
                 {"compare", "nofile.json", "@old"},
                 kExitUsage,
                 "No such file or directory"},
        GateCase{"BothFromStandardInput", {"compare", "-", "-"}, kExitUsage, "only one of OLD and NEW"},
        GateCase{
            "EmptyExport", {"compare", "@old", "@old", "--export-json", ""}, kExitUsage, "--export-json"}),
    [](const auto& test) { return test.param.name; });

// Small enough for a fake twin's instant answer: a run's phases may not add up to more than its wall time.
const std::string kReport = testing::ostraReport("00:00:015", "00:00:005", "00:00:005", "00:00:005");
// Destruction takes 10 ms instead of 5, and so the total 20 instead of 15; construction and find
// are as in kReport.
const std::string kSlowerReport = testing::ostraReport("00:00:020", "00:00:005", "00:00:010", "00:00:005");

class BenchGate : public Gate {
 protected:
  void SetUp() override { dir_.add("ostra-oop", Behaviour::shows(kReport)); }

  // No warm-up, so the first start of the twin is already a measured run, which the counting
  // script below depends on. `extra` goes last, after the options common to these tests.
  VantrelRun bench(std::vector<std::string> extra) const {
    std::vector<std::string> arguments{"--twin-dir", dir_.path().string(), "bench", "ostra-oop", "--runs",
                                       "6",          "--warmup",           "0",     "--quiet"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runVantrel(arguments);
  }
};

TEST_F(BenchGate, RefusesAGateOnNothingBeforeTheFirstRun) {
  // Holds ostra-plain, so that in `--match ostra-plain=nope` the old name is found and the message
  // is about the new one.
  const auto old = file("old.json", benchOf({benchRow(kOop), benchRow(kPlain)}, 100));
  const auto runs = dir_.path() / "runs";
  // Each run of the twin adds a line to `runs`. The first one would create the file, so its
  // absence at the end proves that none of the refusals below came after a run.
  dir_.add("ostra-oop", Behaviour::shows(kReport, "echo run >> '" + runs.string() + "'"));
  const struct {
    std::vector<std::string> arguments;
    std::string told;
  } cases[] = {
      {{"--baseline", "", "--fail-on-regression"}, "--baseline: the file name is empty"},
      {{"--fail-on-regression"}, "--fail-on-regression needs --baseline"},
      {{"--export-json", ""}, "--export-json: the file name is empty"},
      {{"--chart", ""}, "--chart: the file name is empty"},
      {{"--baseline", old, "--match", "ostra-plain=nope"}, "this bench has no row nope"},
      {{"--match", "a=b"}, "apply only with --baseline"},
      {{"--min-runs", "3"}, "--min-runs applies only with --target-precision"},
  };
  for (const auto& c : cases) {
    const auto outcome = bench(c.arguments);
    EXPECT_EQ(outcome.status, kExitUsage) << outcome.err;
    EXPECT_NE(outcome.err.find(c.told), std::string::npos) << outcome.err;
  }
  const auto wrongDir = runVantrel({"--twin-dir", (dir_.path() / "nope").string(), "bench", "ostra-oop"});
  EXPECT_EQ(wrongDir.status, kExitUsage);
  EXPECT_NE(wrongDir.err.find("is not a folder"), std::string::npos) << wrongDir.err;
  const auto missingTwin = runVantrel({"--twin-dir", dir_.path().string(), "bench", "ostra-plain"});
  EXPECT_EQ(missingTwin.status, kExitUsage);
  EXPECT_NE(
      missingTwin.err.find("ostra-plain.toml: twin: no program " + (dir_.path() / "ostra-plain").string()),
      std::string::npos)
      << missingTwin.err;
  EXPECT_FALSE(std::filesystem::exists(runs));
}

TEST_F(BenchGate, ARegressionIsThreeAFailedRunOneAndTheComparisonIsExported) {
  const auto oldJson = dir_.path() / "old.json";
  ASSERT_EQ(bench({"--export-json", oldJson.string()}).status, 0);
  dir_.add("ostra-oop", Behaviour::shows(kSlowerReport));
  const auto newJson = dir_.path() / "new.json";
  const auto regressed =
      bench({"--baseline", oldJson.string(), "--fail-on-regression", "--export-json", newJson.string()});
  EXPECT_EQ(regressed.status, kExitRegression) << regressed.err;
  std::ifstream in(newJson);
  const auto exported = json::parse(in);
  EXPECT_EQ(exported["schema_version"], 4);
  EXPECT_EQ(exported["comparison"]["regressed"], true);
  EXPECT_EQ(exported["comparison"]["old"]["file"], oldJson.string());
  EXPECT_EQ(
      testing::SchemaChecker(VANTREL_SOURCE_DIR "/suite/export/vantrel-bench.schema.json").check(exported),
      std::vector<std::string>{});

  // Only destruction is slower; a gate on the others passes.
  EXPECT_EQ(
      bench({"--baseline", oldJson.string(), "--fail-on-regression", "--gate", "construction,find"}).status,
      0);

  // A failed run says more than a regression: the bench itself did not work as asked.
  const auto count = dir_.path() / "count";
  // The script keeps its count in a file, as each run is a new process. The first finds no file,
  // takes n = 0, writes 1 and exits with 3; the later ones read 1, 2 and so on and go through. One
  // run of six fails, and five slower ones are left to compare.
  dir_.add("ostra-oop",
           Behaviour::shows(kSlowerReport, "n=$(cat '" + count.string() +
                                               "' 2>/dev/null || echo 0); echo $((n + 1)) > '" +
                                               count.string() + "'; [ \"$n\" -ne 0 ] || exit 3"));
  const auto oneFailed = bench({"--baseline", oldJson.string(), "--fail-on-regression"});
  EXPECT_EQ(oneFailed.status, kExitFailure) << oneFailed.out << oneFailed.err;
  EXPECT_NE(oneFailed.out.find("regressed"), std::string::npos) << oneFailed.out;

  // Every run failed: there is nothing to compare, which no gate may pass.
  dir_.add("ostra-oop", Behaviour::pressDoes("printf 'garbage\\n'"));
  // The status is kExitUsage and not the kExitFailure of one failed run: with no good run left,
  // having nothing to compare comes first.
  const auto failed = bench({"--baseline", oldJson.string(), "--fail-on-regression"});
  EXPECT_EQ(failed.status, kExitUsage) << failed.err;
  EXPECT_NE(failed.err.find("nothing to compare"), std::string::npos) << failed.err;
}

TEST_F(Gate, CompareReadsStandardInputAndExportsItsSchema) {
  const auto old = file("old.json", benchOf({benchRow(kOop), benchRow(kPlain)}, 50));
  const auto slower = file("slower.json", benchOf({benchRow(kOop), benchRow(kPlain)}, 80));
  std::ifstream oldIn(old);
  std::istringstream input(
      std::string{std::istreambuf_iterator<char>(oldIn), std::istreambuf_iterator<char>()});
  // runVantrel() runs the program within the test's process, so giving std::cin another buffer is
  // enough to feed it "-".
  auto* const saved = std::cin.rdbuf(input.rdbuf());
  // The JSON takes standard output here, so the heading must go to standard error, or the parse
  // below would fail on it.
  const auto outcome = runVantrel({"compare", "-", slower, "--export-json", "-"});
  // Put back before the first check: `input` dies with the test, and the ASSERT below may leave it
  // early.
  std::cin.rdbuf(saved);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.err.find("vantrel compare: standard input to " + slower), std::string::npos)
      << outcome.err;
  const auto exported = json::parse(outcome.out);
  EXPECT_EQ(
      testing::SchemaChecker(VANTREL_SOURCE_DIR "/suite/export/vantrel-compare.schema.json").check(exported),
      std::vector<std::string>{});
  EXPECT_EQ(exported["old"]["file"], "standard input");
  EXPECT_EQ(exported["counts"]["regressed"], 2);  // destruction and the total
  EXPECT_EQ(exported["nothing_to_compare"], nullptr);
  const auto destruction =
      std::find_if(exported["changes"].begin(), exported["changes"].end(),
                   [](const json& c) { return c["new_row"] == "ostra-oop" && c["metric"] == "destruction"; });
  // An ASSERT, since the checks below dereference the iterator.
  ASSERT_NE(destruction, exported["changes"].end());
  EXPECT_EQ((*destruction)["verdict"], "regressed");
  EXPECT_EQ((*destruction)["gated"], true);
  // The lower end of the interval is above zero, so the whole interval lies on the slower side.
  EXPECT_GT((*destruction)["interval"][0].get<double>(), 0.02);
}

}  // namespace
}  // namespace suite
