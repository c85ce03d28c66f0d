/*
 * Drives the vantrel command line through `runVantrel` and checks what a user would see: exit
 * status, standard output, standard error and the files left behind. A test that needs programs
 * fills a `FakeTwinDir` with small shell scripts, names that folder on the command line or in the
 * environment, and reads exports back with `contentOf` or `readJson`. `runVantrel` works inside
 * the test process, so environment variables, the buffer of `std::cin` and signals are shared with
 * it, and a test that changes one puts it back before the next. Expected texts are built from the
 * same `kReport`, `kPlainReport` and `kSearchText` that the fake twins show.
 */
#include "suite/cli/command_line.h"
#include "suite/cli/twin_dir.h"
#include "suite/cli/verdict_options.h"
#include "suite/run/allocator_libraries.h"
#include "suite/system/loader_folders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "suite/editions/allocators.h"
#include "suite/editions/editions.h"
#include "tests/suite/run/road_trace.h"
#include "tests/support/fake_twins.h"
#include "tests/support/vantrel_run.h"

namespace suite {
namespace {

using testing::Behaviour;
using testing::FakeTwinDir;
using testing::runVantrel;

// Counts line ends, not lines: "a\nb" gives 1 and an empty text gives 0. A check for exactly one
// line therefore also demands that the message ends with a newline.
std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// One bad command line. `name` becomes the last part of the test's name, so it has to be unique
// within the list and made of letters, digits or underscores.
struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string named;  // the error line names this
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `UsageCase`. Without it a failing case would be printed as the bytes of the struct.
void PrintTo(const UsageCase& c, std::ostream* out) {
  *out << c.name;
}

class BadInput : public ::testing::TestWithParam<UsageCase> {};

// The common contract of a refused command line: usage status, nothing on standard output, and one
// short line on standard error that starts with the program's name and contains the case's `named`
// text.
TEST_P(BadInput, OneLineNamingItAndStatusTwo) {
  const auto outcome = runVantrel(GetParam().arguments);
  EXPECT_EQ(outcome.status, kExitUsage);
  EXPECT_EQ(outcome.out, "");
  // Exactly one line end also rules out a help text printed after the message.
  EXPECT_EQ(lineCount(outcome.err), 1u) << outcome.err;
  EXPECT_TRUE(outcome.err.starts_with("vantrel: ")) << outcome.err;
  // A substring is enough, so a case may pin just the offending word, as "speed", or nearly the
  // whole message, as "--min-runs 20 is more than --runs 10".
  EXPECT_NE(outcome.err.find(GetParam().named), std::string::npos) << outcome.err;
  // Plain enough to read: no bound printed to hundreds of digits.
  EXPECT_LT(outcome.err.size(), 160u) << outcome.err;
}

// The cases set up no twins, so each has to be refused for the reason in `named` and not for a
// missing twin. Quotes inside `named`, as in "\"-q\"", pin that the value is shown quoted:
// `--export-json -q` must be refused instead of taking "-q" as a file name. The paths below
// /nonexistent rely on that folder not being there, and PinUnknownProcessor on the machine having
// no processor 1023. A new kind of bad input needs just one more entry here.
INSTANTIATE_TEST_SUITE_P(
    Usage, BadInput,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "command is required"},
        UsageCase{"UnknownCommand", {"frobnicate"}, "frobnicate"},
        UsageCase{"UnknownOption", {"bench", "--frob"}, "--frob"},
        UsageCase{"MissingValue", {"bench", "--runs"}, "--runs"},
        UsageCase{"BadValue", {"bench", "--runs", "zero"}, "--runs"},
        UsageCase{"NoRuns", {"bench", "--runs", "0"}, "--runs"},
        UsageCase{"NegativeTimeout", {"bench", "--timeout", "-1"}, "--timeout"},
        UsageCase{"UnknownBenchEdition", {"bench", "ostra-oop", "kestle-nope"}, "kestle-nope"},
        UsageCase{"UnknownPressEdition", {"press", "nope", "create"}, "\"nope\""},
        UsageCase{"UnknownButton", {"press", "ostra-oop", "explode"}, "explode"},
        UsageCase{"MissingButton", {"press", "ostra-oop"}, "BUTTON"},
        UsageCase{"RunsNotANumber", {"bench", "--runs", "abc"}, "not a whole number"},
        UsageCase{"TimeoutNotANumber", {"bench", "--timeout", "nan"}, "--timeout"},
        UsageCase{"TimeoutTooLong", {"bench", "--timeout", "1e10"}, "--timeout"},
        UsageCase{"TimeoutTooShort", {"bench", "--timeout", "1e-9"}, "--timeout"},
        UsageCase{"TimeoutZero", {"bench", "--timeout", "0"}, "--timeout"},
        UsageCase{"PressTimeoutZero", {"press", "ostra-oop", "bench", "--timeout", "0"}, "--timeout"},
        UsageCase{"ExportTakesAFlag", {"bench", "--export-json", "-q"}, "\"-q\""},
        UsageCase{"RunsTakeAFlag", {"bench", "--runs", "-q"}, "\"-q\""},
        UsageCase{"PrecisionZero", {"bench", "--target-precision", "0"}, "--target-precision"},
        UsageCase{"MinRunsAboveRuns",
                  {"bench", "--target-precision", "5", "--runs", "10", "--min-runs", "20"},
                  "--min-runs 20 is more than --runs 10"},
        UsageCase{"TargetMetricWithoutATarget",
                  {"bench", "--target-metric", "find"},
                  "--target-metric applies only with --target-precision"},
        UsageCase{
            "UnknownTargetMetric", {"bench", "--target-precision", "2", "--target-metric", "speed"}, "speed"},
        UsageCase{"RepeatsBeyondTen", {"bench", "--repeat-interfered", "11"}, "--repeat-interfered"},
        UsageCase{"PinNotAList", {"bench", "--pin", "x"}, "--pin"},
        UsageCase{"PinEmpty", {"bench", "--pin", ""}, "--pin: the list is empty (an unset variable?)"},
        UsageCase{"PinUnknownProcessor", {"bench", "--pin", "1023"}, "processor 1023"},
        UsageCase{
            "SignificanceAboveOne", {"compare", "a.json", "b.json", "--significance", "2"}, "--significance"},
        UsageCase{"CompareMissingFile",
                  {"compare", "/nonexistent/a.json", "b.json"},
                  "cannot read /nonexistent/a.json"},
        UsageCase{"BaselineMissingFile",
                  {"bench", "--baseline", "/nonexistent/a.json"},
                  "cannot read /nonexistent/a.json"},
        UsageCase{"UnknownAllocator", {"bench", "--allocator", "tcmalloc"}, "\"tcmalloc\""},
        UsageCase{"UnknownCount", {"bench", "--count", "cycles"}, "--count"},
        UsageCase{"UnknownScaleEdition", {"scale", "nope"}, "\"nope\""},
        UsageCase{"MissingEditionFile",
                  {"bench", "--edition-file", "/nonexistent/mine.toml"},
                  "/nonexistent/mine.toml: cannot be read"},
        UsageCase{
            "UnwritableScaleChart", {"scale", "--chart", "/nonexistent/dir/x.svg"}, "/nonexistent/dir/x.svg"},
        UsageCase{"NegativeWarmup", {"bench", "--warmup", "-1"}, "--warmup: -1 is negative"},
        UsageCase{"NegativeNoiseThreshold",
                  {"bench", "--noise-threshold", "-1"},
                  "--noise-threshold: -1 is out of range"},
        UsageCase{"NegativePin", {"bench", "--pin", "-1"}, "processor numbers are not negative"},
        UsageCase{"RunsGivenTwice",
                  {"bench", "--runs", "2", "--runs", "3"},
                  "--runs: given 2 times (2, 3); give it once"},
        UsageCase{"ScaleRepetitionsNotANumber",
                  {"scale", "--repetitions", "x"},
                  "--repetitions: \"x\" is not a whole number"},
        UsageCase{
            "ScaleMinTimeNotANumber", {"scale", "--min-time", "abc"}, "--min-time: \"abc\" is not a number"},
        UsageCase{
            "ScaleBenchDirNotAFolder", {"scale", "--bench-dir", "/nonexistent/bench"}, "is not a folder"},
        UsageCase{"EmptyTwinDir", {"--twin-dir", "", "bench"}, "--twin-dir: the file name is empty"},
        UsageCase{"UnwritableExport",
                  {"bench", "--export-csv", "/nonexistent/dir/x.csv"},
                  "/nonexistent/dir/x.csv"}),
    [](const auto& test) { return test.param.name; });

// Help is searched for words, so its wording and layout may change freely while a command or
// option that drops out of it fails the test. The version line is compared whole.
TEST(CommandLine, HelpAndVersion) {
  const auto help = runVantrel({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"list", "press", "bench", "scale", "--twin-dir"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const auto benchHelp = runVantrel({"bench", "--help"});
  EXPECT_EQ(benchHelp.status, 0);
  // These are looked for in the help of `bench` itself, not in the general help, which is why the
  // command comes before `--help`.
  for (const char* word : {"--runs", "--warmup", "--timeout", "--quiet", "--export-json", "--export-gbench",
                           "--export-csv", "--export-markdown", "--chart", "--allocator", "--count"}) {
    EXPECT_NE(benchHelp.out.find(word), std::string::npos) << word;
  }
  const auto version = runVantrel({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version comes from the build through a macro, so a new version needs no change here.
  EXPECT_EQ(version.out, std::string("vantrel ") + VANTREL_VERSION + "\n");
}

// Compares the whole table, so order, column widths and file paths are all pinned: five editions
// first, then the six reference programs. Adding an edition file to the installed folder means
// adding its row here.
TEST(CommandLine, ListsEveryEditionNameFirst) {
  const auto listed = runVantrel({"list"});
  EXPECT_EQ(listed.status, 0);
  // The folder depends on where the tests are installed or built, so it is asked for and not
  // written out. The trailing slash counts towards the length of the rule below.
  const std::string files = installedEditionFolder().string() + "/";
  // The rule is as long as the longest row. The columns before the path take 24 + 11 + 8 = 43
  // characters, and the longest file name, reference-merrow-plain.toml, takes 27, which makes the
  // 70 added to the folder's length. A longer edition name would change both the 24 and the 27.
  EXPECT_EQ(
      listed.out,
      "Edition                 Family     Design  Edition file\n" + std::string(files.size() + 70, '-') +
          "\n"
          "ostra-oop               ostra      oop     " +
          files + "ostra-oop.toml\n" + "ostra-plain             ostra      plain   " + files +
          "ostra-plain.toml\n" + "merrow-oop              merrow     oop     " + files + "merrow-oop.toml\n" +
          "merrow-plain            merrow     plain   " + files + "merrow-plain.toml\n" +
          "kestle-oop              kestle     oop     " + files + "kestle-oop.toml\n" +
          "reference-ostra-oop     reference  oop     " + files + "reference-ostra-oop.toml\n" +
          "reference-ostra-plain   reference  plain   " + files + "reference-ostra-plain.toml\n" +
          "reference-merrow-oop    reference  oop     " + files + "reference-merrow-oop.toml\n" +
          "reference-merrow-plain  reference  plain   " + files + "reference-merrow-plain.toml\n" +
          "reference-kestle-oop    reference  oop     " + files + "reference-kestle-oop.toml\n" +
          "reference-floor         reference  floor   " + files + "reference-floor.toml\n");
}

// Within what a fake twin's instant press can have taken: more would fail the run.
const std::string kReport = testing::ostraReport("00:00:010", "00:00:005", "00:00:001", "00:00:002");

// The lines as press prints them, one a line.
std::string printedLines(const std::vector<std::string>& lines) {
  // Each line gets its own line end, the last one too, so a report can be appended directly. No
  // lines give an empty text.
  std::string out;
  for (const auto& line : lines) {
    out += line + "\n";
  }
  return out;
}

// What a sound press of the bench button prints before its messages. The expected output of such a
// press is this text followed by the report.
const std::string kSearchText = printedLines(testing::soundSearchLines());

// Presses one fake twin twice: the bench button with plain output, then the create button with
// JSON. The lines expected differ with the button, the search lines for bench and the listing for
// create, while the message is `kReport` both times.
TEST(CommandLine, PressPrintsTheLinesThenTheMessages) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  const auto plain = runVantrel({"--twin-dir", dir.path().string(), "press", "ostra-oop", "bench"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  // Lines first, then the message, with no heading between them, as just one edition is pressed.
  EXPECT_EQ(plain.out, kSearchText + kReport);
  const auto json = runVantrel({"--twin-dir", dir.path().string(), "press", "ostra-oop", "create", "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  // Parsed before comparing, so key order and spacing do not matter. `button` holds the name of
  // the control, bCreateTree, and not the word `create` from the command line. The braces around a
  // single value make an array of one, so one message still has to arrive as a list.
  EXPECT_EQ(nlohmann::json::parse(json.out), (nlohmann::json{{"edition", "ostra-oop"},
                                                             {"button", "bCreateTree"},
                                                             {"lines", testing::soundListing()},
                                                             {"messages", {kReport}},
                                                             {"message_kinds", {"information"}}}));
}

// A twin that writes the trace of its clock readings: its phases to the nanosecond, after the report's
// text; a trace that is no bench press's fails the press with its cause.
TEST(CommandLine, PressPrintsThePhasesOfItsTraceBesideTheReport) {
  // The same edition is pressed with a full trace, as text and as JSON, and then with a trace one
  // reading short. The report stays the same throughout, so the last press can fail because of the
  // trace alone.
  FakeTwinDir dir;
  ClockTrace trace = testing::roadTrace({});
  // The second argument is shell code the twin runs besides showing its report. The event is
  // passed to printf as data for `%s`, so a percent sign in it is not read as a format; it stands
  // in single quotes, so it must not contain one itself.
  dir.add("ostra-oop", Behaviour::shows(kReport, "printf '%s\\n' '" + testing::traceEvent(trace) + "'"));
  const auto plain = runVantrel({"--twin-dir", dir.path().string(), "press", "ostra-oop", "bench"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  // The traced line comes after the report and does not replace it. Its total is more than the sum
  // of its phases: 40 + 130 + 10 is 180 ms, and the other 1.590 ms of the 181.590 lie outside the
  // three.
  EXPECT_EQ(plain.out,
            kSearchText + kReport +
                "Traced in 62 clock readings: construction 40.000 ms, find 130.000 ms, destruction "
                "10.000 ms, total 181.590 ms\n");
  const auto json = runVantrel({"--twin-dir", dir.path().string(), "press", "ostra-oop", "bench", "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  // The JSON comparison is by numeric value, so 40 here also matches a 40.0 in the output.
  EXPECT_EQ(nlohmann::json::parse(json.out).at("traced_ms"),
            (nlohmann::json{{"construction", 40}, {"find", 130}, {"destruction", 10}, {"total", 181.59}}));

  // Leaves 61 of the 62 readings. Adding the twin again under its name replaces the earlier
  // script, so the next press meets the shortened trace.
  trace.readings.pop_back();
  dir.add("ostra-oop", Behaviour::shows(kReport, "printf '%s\\n' '" + testing::traceEvent(trace) + "'"));
  const auto refused = runVantrel({"--twin-dir", dir.path().string(), "press", "ostra-oop", "bench"});
  EXPECT_EQ(refused.status, kExitFailure);
  // Pins the edition and the number of readings found; the rest of the message is left open.
  EXPECT_TRUE(refused.err.starts_with("vantrel: ostra-oop: its trace holds 61 readings")) << refused.err;
}

// Tells two kinds of failure apart: a twin that dies during the press gives `kExitFailure`, while
// a twin folder that does not exist is bad input and gives `kExitUsage`.
TEST(CommandLine, PressOfAFailingTwinIsStatusOne) {
  FakeTwinDir dir;
  // `$$` is the process of the twin's own shell, so the twin kills itself with SIGSEGV, which is
  // signal 11 on Linux.
  dir.add("ostra-oop", Behaviour::pressDoes("kill -SEGV $$"));
  const auto crashed = runVantrel({"--twin-dir", dir.path().string(), "press", "ostra-oop", "bench"});
  EXPECT_EQ(crashed.status, kExitFailure);
  EXPECT_TRUE(crashed.err.starts_with("vantrel: ostra-oop: killed by signal 11")) << crashed.err;
  // A twin that is not there is bad input, found before the press, as bench finds it.
  const auto missing =
      runVantrel({"--twin-dir", (dir.path() / "none").string(), "press", "ostra-plain", "bench"});
  EXPECT_EQ(missing.status, kExitUsage);
  // The whole line is compared, as it also has to tell the user the two ways to give the folder.
  EXPECT_EQ(missing.err, "vantrel: the twins' folder " + (dir.path() / "none").string() +
                             " is not a folder (give it with --twin-dir or VANTREL_TWIN_DIR)\n");
}

// One sound and one failing edition in the same bench. The failures must be listed with their
// cause and make the status `kExitFailure`, yet the runs that worked are still summarised and both
// files are still written.
TEST(CommandLine, BenchReportsEachFailedRunWithItsCauseAndWritesTheExports) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  // Prints a line that is not part of the twin's protocol, which fails the run without the process
  // crashing.
  dir.add("ostra-plain", Behaviour::pressDoes("printf 'garbage\\n'"));
  const auto json = dir.path() / "bench.json";
  const auto chart = dir.path() / "bench.svg";
  // Warm-up is switched off so that the numbers checked below come from the two asked runs of each
  // edition and nothing else.
  const auto outcome =
      runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "ostra-plain", "--runs", "2",
                  "--warmup", "0", "--export-json", json.string(), "--chart", chart.string()});
  EXPECT_EQ(outcome.status, kExitFailure) << outcome.err;
  // Both failures are listed, in run order and numbered from 1, although the cause is the same.
  EXPECT_NE(outcome.out.find("Failed runs:\n"
                             "  ostra-plain run 1: printed what is not a protocol line: garbage\n"
                             "  ostra-plain run 2: printed what is not a protocol line: garbage\n"),
            std::string::npos)
      << outcome.out;
  // Two runs give a median but no interval.
  EXPECT_NE(outcome.out.find("ostra-oop    Construction [ms]     2     5.0  –"), std::string::npos)
      << outcome.out;
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  // Two editions with two runs each give 4 entries: failed runs are recorded here as well. The
  // results hold the sound edition first, as it was named first, with its 2 times.
  EXPECT_EQ(exported["runs"].size(), 4u);
  EXPECT_EQ(exported["results"][0]["times"].size(), 2u);
  EXPECT_TRUE(std::filesystem::file_size(chart) > 0);
}

// Names one edition and provides that twin alone, so the bench succeeds only if it leaves the
// other editions out. The folder comes from the environment, as no `--twin-dir` is given.
TEST(CommandLine, BenchOfNamedEditionsOnlyAndTwinDirFromTheEnvironment) {
  FakeTwinDir dir;
  dir.add("ostra-plain", Behaviour::shows(kReport));
  // The variable belongs to the whole test process. It is set for this one run and cleared
  // straight after it, before the checks, so that later tests do not pick up this folder.
  setenv("VANTREL_TWIN_DIR", dir.path().c_str(), 1);
  const auto outcome = runVantrel({"bench", "ostra-plain", "--runs", "1", "--warmup", "0", "--quiet"});
  unsetenv("VANTREL_TWIN_DIR");
  EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  // With `--quiet` and nothing wrong, standard error stays empty while the summary still goes to
  // standard output.
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out.find("ostra-oop"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("ostra-plain"), std::string::npos) << outcome.out;
}

// The reference programs run after the editions, each once however often it is asked for, only those of
// the editions run, and are never listed as editions.
TEST(CommandLine, BenchAddsTheReferencesAfterTheEditions) {
  // Runs a table of option combinations over one set of twins and checks both the order of the
  // rows and the absence of references that were not asked for.
  FakeTwinDir dir;
  // The references that have a fake twin here; those a case does not list in `rows` must not
  // appear in its output.
  const std::vector<std::string> references{"reference-ostra-oop", "reference-ostra-plain",
                                            "reference-floor"};
  for (const char* name :
       {"ostra-oop", "ostra-plain", "reference-ostra-oop", "reference-ostra-plain", "reference-floor"}) {
    dir.add(name, Behaviour::shows(kReport));
  }
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> rows;  // the editions' first rows, in order
  };
  // `--floor` adds reference-floor, and `--references` adds the reference of each edition run and
  // the floor. Given together they still add the floor once. In the last case ostra-plain is named
  // before ostra-oop: the editions keep that order, while their references come with ostra-oop
  // first.
  const Case cases[] = {
      {{"ostra-oop", "--floor"}, {"ostra-oop", "reference-floor"}},
      {{"ostra-oop", "--references"}, {"ostra-oop", "reference-ostra-oop", "reference-floor"}},
      {{"ostra-oop", "--floor", "--references"}, {"ostra-oop", "reference-ostra-oop", "reference-floor"}},
      {{"ostra-plain", "ostra-oop", "--references"},
       {"ostra-plain", "ostra-oop", "reference-ostra-oop", "reference-ostra-plain", "reference-floor"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"--twin-dir", dir.path().string(), "bench", "--runs",
                                       "1",          "--warmup",          "0",     "--quiet"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto outcome = runVantrel(arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    // Search position in the output. It moves past each row found, so a row that comes too early
    // is not found and the order is checked along with the presence.
    std::size_t at = 0;
    for (const auto& row : c.rows) {
      // The line end before and the space after make this the whole name at the start of a line.
      // Otherwise "ostra-oop" would also match inside "reference-ostra-oop".
      const auto found = outcome.out.find("\n" + row + " ", at);
      // This has to end the test: adding 1 to `npos` wraps to 0, and the next search would
      // silently start from the beginning again.
      ASSERT_NE(found, std::string::npos) << row << " in\n" << outcome.out;
      at = found + 1;
    }
    // Every case ends with reference-floor, so `at` is now just past the start of its row. Another
    // line starting with that name would mean it was added twice.
    EXPECT_EQ(outcome.out.find("\nreference-floor ", at), std::string::npos) << outcome.out;
    for (const auto& reference : references) {
      if (std::ranges::find(c.rows, reference) == c.rows.end()) {
        EXPECT_EQ(outcome.out.find("\n" + reference + " "), std::string::npos) << outcome.out;
      }
    }
  }
}

// Reads the bytes unchanged, so exports can be compared exactly. A file that cannot be opened
// gives an empty string, not an error.
std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files left in `dir` besides the twins: what a bench wrote or left behind.
std::vector<std::string> otherFiles(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  // Looks at this one folder without descending, which is where the exports of these tests go, so
  // a half-written or temporary file left beside them shows up.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const auto name = entry.path().filename().string();
    // The prefix covers the twins ostra-oop and ostra-plain and files named after them. A twin
    // added under another name would be reported as left over.
    if (!name.starts_with("ostra-")) {
      names.push_back(name);
    }
  }
  // A directory is read in no particular order, so the names are sorted before they are compared
  // with a fixed list.
  std::ranges::sort(names);
  return names;
}

// The first export could be written and the second cannot, as its folder does not exist. Both have
// to be checked before either is touched, or old.json would already be replaced when the error is
// found.
TEST(Exports, AUsageErrorLeavesAnExistingExportAsItWas) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  const auto old = dir.path() / "old.json";
  // The unnamed stream closes at the end of this statement, so the content is on disk before the
  // bench starts.
  std::ofstream(old) << "{\"kept\": true}\n";
  const auto outcome =
      runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--runs", "1", "--warmup", "0",
                  "--export-json", old.string(), "--export-markdown", "/nonexistent/m.md"});
  EXPECT_EQ(outcome.status, kExitUsage) << outcome.err;
  EXPECT_EQ(contentOf(old), "{\"kept\": true}\n");
  // The old file alone is left: no temporary file for the JSON export stayed behind when the
  // command was refused.
  EXPECT_EQ(otherFiles(dir.path()), std::vector<std::string>{"old.json"});
}

// A signal by the name the shell's `kill` takes, without SIG, and the exit status expected for it,
// which is 128 plus the signal's number as shells report it.
struct InterruptCase {
  const char* name;
  const char* signal;
  int status;
};

void PrintTo(const InterruptCase& c, std::ostream* out) {
  *out << c.name;
}

class Interrupted : public ::testing::TestWithParam<InterruptCase> {};

// The twin signals the runner in the middle of a press and then hangs, as a user's kill would find it.
TEST_P(Interrupted, EndsTheRunningTwinAndTouchesNoExport) {
  // The twin records its process id, signals its parent and then sleeps for far longer than the
  // test should take. The bench must end the twin itself, report the interruption and write no
  // export, neither over the old file nor as a new one.
  FakeTwinDir dir;
  const auto pidFile = dir.path() / "twin.pid";
  // The order matters: the process id is on disk before the signal goes out. `exec` keeps the
  // process id, so the number in the file is that of the sleeping program. `$PPID` is the process
  // running `runVantrel`, which is this test program, so an uncaught signal would end the whole
  // test run.
  dir.add("ostra-oop", Behaviour::pressDoes("echo $$ > '" + pidFile.string() + "'; kill -" +
                                            GetParam().signal + " $PPID; exec sleep 30"));
  const auto old = dir.path() / "old.json";
  std::ofstream(old) << "old\n";
  // Three runs are asked for and the signal comes in the first, so going on with the next run
  // would show as a wrong status or as files written.
  const auto outcome = runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--runs", "3",
                                   "--warmup", "0", "--quiet", "--export-json", old.string(), "--export-csv",
                                   (dir.path() / "new.csv").string()});
  EXPECT_EQ(outcome.status, GetParam().status) << outcome.err;
  EXPECT_NE(outcome.err.find("interrupted"), std::string::npos) << outcome.err;
  EXPECT_EQ(contentOf(old), "old\n");
  std::ifstream pidIn(pidFile);
  pid_t twin = 0;
  // Without a number read, `twin` would stay 0, and signal 0 to process 0 addresses the test's own
  // process group, which always succeeds.
  ASSERT_TRUE(pidIn >> twin);
  // Signal 0 delivers nothing and just asks whether the process exists. A dead child that nobody
  // has waited for still counts as existing, so the runner must both end the twin and collect it.
  EXPECT_NE(::kill(twin, 0), 0) << "the twin " << twin << " still runs";
  // Removed so that the list below shows just what the bench left. new.csv must be missing from
  // it, as the interrupted bench may not create it.
  std::filesystem::remove(pidFile);
  EXPECT_EQ(otherFiles(dir.path()), std::vector<std::string>{"old.json"});
}

// With the usual Linux numbers the statuses are 130 for INT, 143 for TERM, 129 for HUP and, on
// common processors, 138 for USR1.
INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(InterruptCase{"Int", "INT", 128 + SIGINT},
                                           InterruptCase{"Term", "TERM", 128 + SIGTERM},
                                           InterruptCase{"Hup", "HUP", 128 + SIGHUP},
                                           InterruptCase{"Usr1", "USR1", 128 + SIGUSR1}),
                         [](const auto& test) { return test.param.name; });

// A signal while the exports are written waits for them: each is written whole, and the bench still ends
// as interrupted. The runner is a process of its own here, as the signal must find it in the middle of its
// exports: after the JSON export, held up by the FIFO of the CSV export until the test reads it.
TEST(ExportsInterrupted, EachIsFinishedFirstAndTheStatusTellsTheSignal) {
  // The steps have to keep this order: the child starts the bench, the parent sees the JSON file,
  // sends SIGTERM, and only then opens the FIFO to let the CSV export go on. Opening it earlier
  // could let the exports finish before the signal arrives.
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  const auto json = dir.path() / "bench.json";
  const auto fifo = dir.path() / "runs.fifo";
  const auto markdown = dir.path() / "bench.md";
  // Opening a FIFO for writing blocks until someone opens it for reading. That is what holds the
  // runner between its JSON and its CSV export.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FakeTwinDir told;  // the runner's standard error, apart from what the bench writes
  const pid_t runner = fork();
  ASSERT_GE(runner, 0);
  if (runner == 0) {
    const auto outcome = runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--runs", "1",
                                     "--warmup", "0", "--quiet", "--export-json", json.string(),
                                     "--export-csv", fifo.string(), "--export-markdown", markdown.string()});
    // The stream is closed by the end of this statement. That is needed, as the `_exit` that
    // follows flushes no C++ streams.
    std::ofstream(told.path() / "err") << outcome.err;
    // Leaves the child without running destructors or the rest of GoogleTest, so the two folders
    // stay the parent's to use and the remaining tests are not run a second time.
    _exit(outcome.status);
  }
  int status = 0;
  bool ended = false;
  // One deadline for both loops below, so the waiting for the JSON file and for the CSV text
  // together takes about a minute at most.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // Polls the child without blocking and returns whether to go on waiting. Once it has set `ended`
  // it must not be called again: the child is then collected, `waitpid` would give -1, and `ended`
  // would turn false. Both loops stop at the first false, which keeps this.
  const auto waitABit = [&] {
    ended = waitpid(runner, &status, WNOHANG) == runner;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !ended && std::chrono::steady_clock::now() < deadline;
  };
  // Ends when the JSON file appears, when the runner ends or at the deadline. The check after it
  // tells the second case apart and shows what the runner said.
  while (!std::filesystem::exists(json) && waitABit()) {
  }
  ASSERT_FALSE(ended) << "the runner ended before its exports: " << contentOf(told.path() / "err");
  ASSERT_EQ(::kill(runner, SIGTERM), 0);
  // Opened without waiting for the writer, so that a runner that never opens it cannot hold up the test.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string csv;
  // The state of the runner is asked before the FIFO is read, so the pass that finds it ended
  // still drains what it wrote last. In the other order, bytes written between the read and the
  // check would be lost.
  for (bool more = true; more;) {
    more = waitABit();
    char buffer[4096];
    // The descriptor does not block: `read` gives 0 when no writer has the FIFO open and -1 when a
    // writer has it open but nothing is there. Both end this inner loop, and the outer one tries
    // again.
    for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
      csv.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(reader);
  // Past the deadline the child is killed and then waited for without WNOHANG, so that a failing
  // test leaves neither a running bench nor an uncollected process.
  if (!ended) {
    ::kill(runner, SIGKILL);
    waitpid(runner, &status, 0);
    FAIL() << "the runner did not end";
  }
  // The runner has to end by itself with the status 128 + 15 = 143. A process killed outright by
  // SIGTERM is not "exited", and its exit status would mean nothing.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  // The line names the signal and says that the exports are complete, which the checks below then
  // confirm one by one.
  EXPECT_EQ(contentOf(told.path() / "err"),
            "vantrel: interrupted by SIGTERM while the exports were written; each was finished first\n");
  // Parsing throws on a truncated file, so this also shows that the JSON export is whole.
  EXPECT_EQ(nlohmann::json::parse(contentOf(json))["runs"].size(), 1u);
  EXPECT_EQ(lineCount(csv), 2u) << csv;
  // The Markdown export was still to come when the signal arrived, so its presence shows that the
  // remaining exports were not skipped.
  EXPECT_NE(contentOf(markdown).find("ostra-oop"), std::string::npos);
  // The FIFO is still there under its name, and no temporary file remains beside the exports.
  EXPECT_EQ(otherFiles(dir.path()), (std::vector<std::string>{"bench.json", "bench.md", "runs.fifo"}));
}

// The two paths differ as text, same.out and ./same.out in one folder, yet mean one file. That
// file does not exist yet, so the match has to be found from the paths. It must be refused before
// either export is written.
TEST(Exports, TwoExportsToOnePathAreRefused) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  const auto same = dir.path() / "same.out";
  const auto outcome = runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--runs", "1",
                                   "--warmup", "0", "--quiet", "--export-json", same.string(), "--export-csv",
                                   (dir.path() / "." / "same.out").string()});
  EXPECT_EQ(outcome.status, kExitUsage) << outcome.err;
  EXPECT_NE(outcome.err.find("same.out"), std::string::npos) << outcome.err;
  EXPECT_FALSE(std::filesystem::exists(same));
}

// With "-" the JSON takes over standard output. The summary moves to standard error so that the
// output can be piped on, and `--quiet` does not suppress it.
TEST(Exports, DashWritesToStandardOutputAndTheSummaryToStandardError) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  const auto outcome = runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--runs", "1",
                                   "--warmup", "0", "--quiet", "--export-json", "-"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // Parses the entire output, so a single line of summary mixed into it would make this throw.
  const auto exported = nlohmann::json::parse(outcome.out);
  EXPECT_EQ(exported["results"][0]["command"], "ostra-oop");
  EXPECT_NE(outcome.err.find("Construction [ms]"), std::string::npos) << outcome.err;
}

// Naming an edition twice compares it with itself. The second row gets the suffix #2, so the two
// stay distinct in the results and in the ratio, and each has its own 2 runs, 4 in all.
TEST(Editions, NamedTwiceRunTwiceAsTwoRowsWithARatio) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  const auto json = dir.path() / "aa.json";
  const auto outcome =
      runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "ostra-oop", "--runs", "2",
                  "--warmup", "0", "--quiet", "--export-json", json.string()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  ASSERT_EQ(exported["results"].size(), 2u);
  EXPECT_EQ(exported["results"][0]["command"], "ostra-oop");
  EXPECT_EQ(exported["results"][1]["command"], "ostra-oop#2");
  EXPECT_EQ(exported["results"][1]["times"].size(), 2u);
  EXPECT_EQ(exported["runs"].size(), 4u);
  EXPECT_NE(outcome.out.find("ostra-oop / ostra-oop#2"), std::string::npos) << outcome.out;
}

// The editions are named plain first, and the ratio must still put ostra-oop on top. Both
// directions are checked, so printing the two ratios would fail as well.
TEST(Editions, TheRatioIsObjectToPlainWhateverTheOrder) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  dir.add("ostra-plain", Behaviour::shows(kReport));
  const auto outcome = runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-plain", "ostra-oop",
                                   "--runs", "1", "--warmup", "0", "--quiet"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("ostra-oop / ostra-plain"), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.out.find("ostra-plain / ostra-oop"), std::string::npos) << outcome.out;
}

// Throws when the file is missing or is not JSON. GoogleTest reports that as a failure of the
// test, so callers need no check of their own.
nlohmann::json readJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

// An edition file for a fake twin of `dir` that reports in the plain format.
std::filesystem::path addedEdition(const FakeTwinDir& dir, const std::string& name,
                                   const std::string& design) {
  // The file is named after the edition and lies in the twins' folder, where a fake twin added
  // under the same name also lies. An existing file of that name is overwritten.
  const auto file = dir.path() / (name + ".toml");
  // The text ends inside the [buttons] table, so a line appended later becomes a key of that
  // table. Just the bench button is given, which is why pressing create on such an edition is
  // refused. `name` and `design` go in without escaping and must not contain quotes.
  std::ofstream(file) << "name = \"" << name << "\"\nfamily = \"" << name << "\"\ndesign = \"" << design
                      << "\"\nprogram = \"" << name << "\"\nreport = \"plain\"\nlist_box = \"ListBox1\"\n"
                      << "[buttons]\nbench = \"bBenchCreate\"\n";
  return file;
}

// Within what a fake twin's instant press can have taken, as kReport.
const std::string kPlainReport = "Construction: 6 ms\nFind: 2 ms\nDestruction: 1 ms\nTotal: 9 ms\n";

// Added editions run after those named, and each is held against the first: a design of nothing the five
// share still gets its ratio.
TEST(EditionFiles, AddedEditionsRunAfterTheNamedWithARatioToTheFirst) {
  // One known and two added editions. "theirs" has the design oop, as ostra-oop has, and "arena"
  // is a design of its own; both must still get a ratio to the first edition.
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  dir.add("mine", Behaviour::shows(kPlainReport));
  dir.add("theirs", Behaviour::shows(kPlainReport));
  const auto json = dir.path() / "bench.json";
  // The edition files are written while this argument list is built, so they exist before the
  // command starts.
  const auto outcome = runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--edition-file",
                                   addedEdition(dir, "mine", "arena").string(), "--edition-file",
                                   addedEdition(dir, "theirs", "oop").string(), "--runs", "1", "--warmup",
                                   "0", "--quiet", "--export-json", json.string()});
  ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_NE(outcome.out.find("mine / ostra-oop (added)"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("theirs / ostra-oop (added)"), std::string::npos) << outcome.out;
  const auto exported = readJson(json);
  // The results keep the order of running: ostra-oop at 0, then the added ones in the order of
  // their options, which puts "mine" at 1.
  ASSERT_EQ(exported["results"].size(), 3u);
  EXPECT_EQ(exported["results"][1]["command"], "mine");
  EXPECT_EQ(exported["results"][1]["design"], "arena");
  // The export is in seconds: the 6 ms of construction in `kPlainReport` become 0.006.
  EXPECT_EQ(exported["results"][1]["phases"]["construction"]["median"], 0.006);
  EXPECT_EQ(exported["ratios"][0]["kind"], "added");
}

// An edition file for an installed-style twin of that name below the twin folder, which is not there.
std::filesystem::path lostEdition(const FakeTwinDir& dir) {
  // No test adds a twin called "lost", so an edition read from this file is valid in itself and
  // fails only when its program is looked for.
  const auto file = dir.path() / "lost.toml";
  // Names its program by `twin` where `addedEdition` uses `program`. It is then looked for in the
  // twin folder and not beside the edition file.
  std::ofstream(file) << "name = \"lost\"\nfamily = \"lost\"\ndesign = \"oop\"\ntwin = \"lost\"\n"
                      << "report = \"plain\"\nlist_box = \"ListBox1\"\n[buttons]\nbench = \"bBenchCreate\"\n";
  return file;
}

// A command that takes edition files, as bench does.
struct EditionFileCommand {
  const char* name;
  // The command line before its --edition-file options, with the twins (and microbenchmarks) in `twins`.
  std::vector<std::string> (*arguments)(const std::filesystem::path& twins);
  // Its line for an added edition whose program is not in `twins`; empty when it starts no program.
  std::string (*missingProgram)(const std::filesystem::path& file, const std::filesystem::path& twins);
};

void PrintTo(const EditionFileCommand& c, std::ostream* out) {
  *out << c.name;
}

// The message shared by bench and press. The program name is the value of `twin` that
// `lostEdition` writes, so the two have to be changed together.
std::string missingTwin(const std::filesystem::path& file, const std::filesystem::path& twins) {
  return file.string() + ": twin: no program " + (twins / "lost").string();
}

class EditionFileFaults : public ::testing::TestWithParam<EditionFileCommand> {};

// A bad edition file, a name given twice or taken, or an added edition without its program stops the
// command before any run with bench's one line naming the file.
TEST_P(EditionFileFaults, StopTheCommandBeforeAnyRunWithOneLineNamingTheFile) {
  // Every command of the list below meets the same six faulty combinations of edition files.
  // Except where a command needs no program, each must be refused with exactly the expected line.
  FakeTwinDir dir;
  // Leaves a mark beside itself when it is started, as `$0` is the script's own path. The marks
  // are looked for after the last case, so one run in any case fails the test. The second script
  // does the same for scale, which starts the -bench program.
  dir.addScript("ostra-oop", "touch \"$0.ran\"\nexit 1\n");
  dir.addScript("ostra-oop-bench", "touch \"$0.ran\"\nexit 1\n");
  dir.add("mine", Behaviour::shows(kPlainReport));
  dir.add("theirs", Behaviour::shows(kPlainReport));
  const auto mine = addedEdition(dir, "mine", "arena");
  // Lands in the [buttons] table that ends the file, which is why the message names the key as
  // buttons.entries.
  std::ofstream(mine, std::ios::app) << "entries = 0\n";
  // A new file whose edition has the name of an installed one. The collision is in the name inside
  // the file, so a different path does not avoid it.
  const auto taken = addedEdition(dir, "ostra-oop", "oop");
  const auto theirs = addedEdition(dir, "theirs", "oop");
  const auto again = dir.path() / "theirs-again.toml";
  // Two different files that both define "theirs". The second one given is the one blamed, and the
  // first is named as the holder.
  std::filesystem::copy_file(theirs, again);
  const auto lost = lostEdition(dir);
  struct Case {
    // The files are given in this order, one `--edition-file` each. `message` is the whole error
    // line after "vantrel: ", and an empty one means that the command must succeed.
    std::vector<std::filesystem::path> files;
    std::string message;
  };
  const Case cases[] = {
      {{mine}, mine.string() + ": buttons.entries: unknown key (expected one of create, bench)"},
      {{taken},
       taken.string() + ": name: \"ostra-oop\" is also " +
           (installedEditionFolder() / "ostra-oop.toml").string() + "'s"},
      {{theirs, again}, again.string() + ": name: \"theirs\" is also " + theirs.string() + "'s"},
      // One file colliding with itself is named once, for what it is.
      {{theirs, theirs}, theirs.string() + ": is given twice (its edition \"theirs\" is read already)"},
      {{installedEditionFolder() / "ostra-plain.toml"},
       (installedEditionFolder() / "ostra-plain.toml").string() +
           ": is the edition file of ostra-plain, which is known already: name it as EDITION instead"},
      {{lost}, GetParam().missingProgram(lost, dir.path())},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so the edition files of one case do not carry over to the next.
    auto arguments = GetParam().arguments(dir.path());
    for (const auto& file : c.files) {
      arguments.insert(arguments.end(), {"--edition-file", file.string()});
    }
    const auto outcome = runVantrel(arguments);
    // Reached by `list` with the lost edition: it starts no program, so a missing one is no reason
    // to refuse the file.
    if (c.message.empty()) {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      continue;
    }
    EXPECT_EQ(outcome.status, kExitUsage) << c.message;
    // Nothing may be printed before the fault is found, no table heading and no summary.
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "vantrel: " + c.message + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ostra-oop.ran"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ostra-oop-bench.ran"));
}

// Each entry gives a command line that is valid without edition files, so what is refused is the
// edition file. The functions are stored as plain function pointers, so the lambdas must not
// capture anything; what they need comes in as arguments.
INSTANTIATE_TEST_SUITE_P(
    Commands, EditionFileFaults,
    ::testing::Values(
        EditionFileCommand{"bench",
                           [](const std::filesystem::path& twins) {
                             return std::vector<std::string>{
                                 "--twin-dir", twins.string(), "bench", "ostra-oop", "--runs",
                                 "1",          "--warmup",     "0"};
                           },
                           missingTwin},
        EditionFileCommand{
            "press",
            [](const std::filesystem::path& twins) {
              return std::vector<std::string>{"--twin-dir", twins.string(), "press", "ostra-oop", "bench"};
            },
            missingTwin},
        EditionFileCommand{"scale",
                           [](const std::filesystem::path& twins) {
                             // The microbenchmarks are looked for in the same folder, so the
                             // marking script ostra-oop-bench is the one scale would start.
                             return std::vector<std::string>{"--twin-dir", twins.string(), "scale",
                                                             "ostra-oop",  "--bench-dir",  twins.string()};
                           },
                           [](const std::filesystem::path& file, const std::filesystem::path& twins) {
                             // Scale looks for the program under the twin's name with "-bench"
                             // added, and its line ends with the option that gives the folder.
                             return file.string() + ": microbenchmark: no program " +
                                    (twins / "lost-bench").string() + " (give its folder with --bench-dir)";
                           }},
        EditionFileCommand{
            "list",
            [](const std::filesystem::path& twins) {
              return std::vector<std::string>{"--twin-dir", twins.string(), "list"};
            },
            [](const std::filesystem::path&, const std::filesystem::path&) { return std::string(); }}),
    [](const auto& test) { return std::string(test.param.name); });

// The commands that start twins look for every one before the first, installed or added alike.
TEST(EditionFiles, AMissingTwinStopsBenchAndPressBeforeAnyRun) {
  // First with a twin folder that is there but empty, then with the default folder. The added
  // edition comes last in the command, so its twin not having run shows nothing by itself; its
  // mark shows that the search ended before any press.
  FakeTwinDir dir;
  // The added edition is complete and its twin works, so the only thing missing is the installed
  // edition's twin. Starting this one would leave mine.ran.
  dir.add("mine", Behaviour::shows(kPlainReport, "touch \"$0.ran\""));
  const auto mine = addedEdition(dir, "mine", "arena").string();
  const auto none = dir.path() / "none";
  // The folder must exist, or the command would stop at the folder itself with a different
  // message.
  std::filesystem::create_directory(none);
  const auto message = "vantrel: " + (installedEditionFolder() / "ostra-oop.toml").string() +
                       ": twin: no program " + (none / "ostra-oop").string() + "\n";
  // The first element states its type, as the element type of the list is deduced from it; the
  // others can then be plain braces.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"bench", "ostra-oop", "--runs", "1"}, {"press", "ostra-oop", "bench"}}) {
    auto arguments = command;
    // `--twin-dir` belongs to vantrel and not to the command, so it goes before the command's
    // name, while `--edition-file` goes to the end.
    arguments.insert(arguments.begin(), {"--twin-dir", none.string()});
    arguments.insert(arguments.end(), {"--edition-file", mine});
    const auto outcome = runVantrel(arguments);
    EXPECT_EQ(outcome.status, kExitUsage) << command[0];
    EXPECT_EQ(outcome.err, message) << command[0];
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "mine.ran"));

  // The default twin folder is found through this program's folder and "..": the message names it in its
  // normal form, and so does scale's message the microbenchmarks' folder below it.
  const auto lost = lostEdition(dir).string();
  // No twin folder is given here. Whether or not the default folder holds ostra-oop, it has no
  // "lost", so each command fails with a missing program either way and shows the folder in its
  // message.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"bench", "ostra-oop", "--runs", "1"},
        {"press", "ostra-oop", "bench"},
        {"scale", "ostra-oop"}}) {
    auto arguments = command;
    arguments.insert(arguments.end(), {"--edition-file", lost});
    const auto outcome = runVantrel(arguments);
    EXPECT_EQ(outcome.status, kExitUsage) << command[0];
    EXPECT_NE(outcome.err.find(" no program " + defaultTwinDir().string() + "/"), std::string::npos)
        << outcome.err;
    // The path of the default folder is put together with "..", which must not reach the user.
    EXPECT_EQ(outcome.err.find("/../"), std::string::npos) << outcome.err;
  }
}

// The editions of --edition-file are pressed after EDITION, each in its own twin; with more than one, each
// text under its name, or each JSON object on a line of its own. A failed press does not stop the next.
TEST(EditionFiles, PressPressesEachAfterTheNamedOne) {
  // Covers the forms of the output: one edition without a heading, two under headings, JSON after
  // a failed press, and the two ways in which a press is refused as bad input.
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  dir.add("mine", Behaviour::shows(kPlainReport));
  dir.add("broken", Behaviour::pressDoes("kill -SEGV $$"));
  const auto mine = addedEdition(dir, "mine", "arena").string();
  const auto broken = addedEdition(dir, "broken", "oop").string();
  const std::string twins = dir.path().string();

  // With an edition file EDITION may be left out, and the single word "bench" is then the button.
  const auto alone = runVantrel({"--twin-dir", twins, "press", "bench", "--edition-file", mine});
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(alone.out, kSearchText + kPlainReport);

  const auto both = runVantrel({"--twin-dir", twins, "press", "ostra-oop", "bench", "--edition-file", mine});
  EXPECT_EQ(both.status, 0) << both.err;
  // With two editions each text gets a heading, and a blank line separates the second from the
  // first.
  EXPECT_EQ(both.out,
            "==> ostra-oop <==\n" + kSearchText + kReport + "\n==> mine <==\n" + kSearchText + kPlainReport);

  // The broken edition comes first, so the JSON of "mine" shows that the press after a failure
  // still took place. The status is nevertheless `kExitFailure`.
  const auto json = runVantrel(
      {"--twin-dir", twins, "press", "bench", "--json", "--edition-file", broken, "--edition-file", mine});
  EXPECT_EQ(json.status, kExitFailure);
  EXPECT_TRUE(json.err.starts_with("vantrel: broken: killed by signal 11")) << json.err;
  // Parsing the whole output as one object also shows that the failed press printed nothing there.
  // The button is the control that the edition file names for bench.
  EXPECT_EQ(nlohmann::json::parse(json.out), (nlohmann::json{{"edition", "mine"},
                                                             {"button", "bBenchCreate"},
                                                             {"lines", testing::soundSearchLines()},
                                                             {"messages", {kPlainReport}},
                                                             {"message_kinds", {"information"}}}));

  // The edition is known but its file gives no create button, so this is bad input and no press is
  // tried.
  const auto noCreate = runVantrel({"--twin-dir", twins, "press", "create", "--edition-file", mine});
  EXPECT_EQ(noCreate.status, kExitUsage);
  EXPECT_EQ(noCreate.err, "vantrel: mine has no create button\n");
  const auto nothing = runVantrel({"--twin-dir", twins, "press", "bench"});
  EXPECT_EQ(nothing.status, kExitUsage);
  EXPECT_EQ(nothing.err, "vantrel: EDITION is required, or --edition-file FILE\n");
}

// Scale measures an added edition by its EDITION-bench program, after the editions named: here the
// Python example's, from a stand-in that reports its budget's entries.
TEST(EditionFiles, ScaleMeasuresTheEditionOfAnExampleFile) {
  FakeTwinDir dir;
  // Takes the benchmark's name out of its first argument by cutting "--benchmark_filter=^" from
  // the front and "$" from the end. From `^X/1000$` it gets the name X/1000, and what follows the
  // slash, 1000, becomes the entries. It answers with one JSON result at 5 ns per entry.
  const std::string microbenchmark =
      "name=${1#--benchmark_filter=^}; name=${name%\\$}\n"
      "printf '{\"benchmarks\": [{\"name\": \"%s\", \"entries\": %s, \"ns_per_entry\": 5}]}\\n' "
      "\"$name\" \"${name#*/}\"\n";
  dir.addScript("ostra-plain-bench", microbenchmark);
  // The program name follows from the edition's name, python, with "-bench" added. It has to match
  // the example file, which is read from the source tree and not written by the test.
  dir.addScript("python-bench", microbenchmark);
  const auto json = dir.path() / "scale.json";
  // The source folder is a string literal from the build, joined to the path by the compiler.
  const auto outcome = runVantrel({"scale", "ostra-plain", "--bench-dir", dir.path().string(), "--quiet",
                                   "--export-json", json.string(), "--edition-file",
                                   VANTREL_SOURCE_DIR "/examples/editions/python/edition.toml"});
  EXPECT_EQ(outcome.status, 0) << outcome.err << outcome.out;
  const auto exported = readJson(json);
  ASSERT_EQ(exported["editions"].size(), 2u);
  EXPECT_EQ(exported["editions"][0]["edition"], "ostra-plain");
  EXPECT_EQ(exported["editions"][1]["edition"], "python");
  EXPECT_EQ(exported["editions"][1]["design"], "oop");
  // Goes over whatever phases were exported and expects 4 points in each. The script repeats the
  // number it was asked for, so a difference between `entries` and `budget` means the two were
  // mixed up on the way.
  for (const auto& [phase, points] : exported["editions"][1]["phases"].items()) {
    ASSERT_EQ(points.size(), 4u) << phase;
    for (const auto& point : points) {
      EXPECT_EQ(point["ok"], true) << phase << " " << point["error"];
      EXPECT_EQ(point["entries"], point["budget"]) << phase;
    }
  }
}

// list shows the editions of --edition-file after those it knows, with their files by absolute path,
// also one given as a relative path.
TEST(EditionFiles, ListShowsEachAfterTheKnownOnes) {
  FakeTwinDir dir;
  dir.add("mine", Behaviour::shows(kPlainReport));
  const auto mine = addedEdition(dir, "mine", "arena");
  // Starts with the end of the last known row, so the added edition has to follow directly after
  // it. The columns are as wide as in the full table, and the path is absolute and free of "." and
  // ".." parts.
  const std::string line = "reference-floor.toml\nmine                    mine       arena   " +
                           std::filesystem::absolute(mine).lexically_normal().string() + "\n";
  // The same file given by its absolute path and relative to the working directory; both must list
  // the same line.
  for (const auto& given : {mine, std::filesystem::relative(mine)}) {
    // No twin folder is given, as listing starts no twin.
    const auto outcome = runVantrel({"list", "--edition-file", given.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(outcome.out.ends_with(line)) << given << "\n" << outcome.out;
  }
}

// An edition of --edition-file named as EDITION, as a user first tries, is refused with why and what to do,
// before any run, by each command that takes both.
TEST(EditionFiles, NamingAnAddedEditionSaysItRunsWithoutItsName) {
  // The name is known only through the edition file. An unknown name alone would be a misleading
  // message here, so the line says where the name comes from and what to leave out.
  FakeTwinDir dir;
  dir.add("mine", Behaviour::shows(kPlainReport));
  const auto mine = addedEdition(dir, "mine", "arena").string();
  const auto twins = dir.path().string();
  for (const auto& arguments :
       {std::vector<std::string>{"--twin-dir", twins, "bench", "mine", "--edition-file", mine},
        {"--twin-dir", twins, "press", "mine", "bench", "--edition-file", mine},
        {"--twin-dir", twins, "scale", "mine", "--edition-file", mine}}) {
    const auto outcome = runVantrel(arguments);
    // The name of the command stands at index 2, after `--twin-dir` and its folder, and labels a
    // failure.
    EXPECT_EQ(outcome.status, kExitUsage) << arguments[2];
    EXPECT_EQ(outcome.err,
              "vantrel: unknown edition \"mine\": it is " + mine +
                  "'s, and an edition of --edition-file runs without being named (leave \"mine\" "
                  "out; to name it, put its file into the folder VANTREL_EDITIONS names)\n")
        << arguments[2];
  }
}

// Saves a bench, compares it with itself, then slows the twin down and follows the same regression
// through three settings: just told, failing the run, and within the noise threshold.
TEST(Baseline, ARegressionIsToldAndFailsTheRunWhenAsked) {
  FakeTwinDir dir;
  dir.add("ostra-oop",
          Behaviour::shows(testing::ostraReport("00:00:006", "00:00:002", "00:00:002", "00:00:002")));
  const auto old = dir.path() / "old.json";
  // Six runs, the fewest that give a 95% interval; the comparison below shows one for the change.
  const std::vector<std::string> bench{"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--runs",
                                       "6",          "--warmup",          "0",     "--quiet"};
  auto first = bench;
  first.insert(first.end(), {"--export-json", old.string(), "--seed", "42"});
  ASSERT_EQ(runVantrel(first).status, 0);
  // The seed given on the command line is recorded in the export, so a bench can be repeated with
  // it.
  EXPECT_EQ(readJson(old)["context"]["settings"]["seed"], 42);

  // The same file twice: no change anywhere, and no failure.
  const auto same = runVantrel({"compare", old.string(), old.string(), "--fail-on-regression"});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_NE(same.out.find("0 improved, 0 regressed, 7 no change."), std::string::npos) << same.out;

  // Construction now takes half as long again.
  dir.add("ostra-oop",
          Behaviour::shows(testing::ostraReport("00:00:007", "00:00:003", "00:00:002", "00:00:002")));
  auto second = bench;
  second.insert(second.end(), {"--baseline", old.string()});
  const auto told = runVantrel(second);
  // Without `--fail-on-regression` a regression is reported but leaves the status at 0.
  EXPECT_EQ(told.status, 0) << told.err;
  // The comparison's row, whatever the widths of its columns.
  const auto row = told.out.find("Construction [ms]", told.out.find("vantrel compare:"));
  ASSERT_NE(row, std::string::npos) << told.out;
  // Takes the rest of this one line and splits it at white space, so the padding between columns
  // drops out. "Construction [ms]" becomes two words for the same reason.
  std::istringstream words(told.out.substr(row, told.out.find('\n', row) - row));
  const std::vector<std::string> cells{std::istream_iterator<std::string>(words), {}};
  // Five cells have to be there before the next check forms an iterator five places in.
  ASSERT_GE(cells.size(), 5u) << told.out;
  EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + 5),
            (std::vector<std::string>{"Construction", "[ms]", "2.0", "3.0", "+50.0%"}))
      << told.out;
  // Every run reports the same times, so the interval shrinks to the change itself at both ends.
  EXPECT_NE(told.out.find("+50.0%  [+50.0%, +50.0%]"), std::string::npos) << told.out;
  EXPECT_NE(told.out.find("regressed\n"), std::string::npos) << told.out;
  // `second` keeps its options and gains one more at each step, so the last run has both the
  // failing option and the threshold.
  second.push_back("--fail-on-regression");
  EXPECT_EQ(runVantrel(second).status, kExitRegression);
  // Within a noise threshold of 60 % it is no change.
  second.insert(second.end(), {"--noise-threshold", "60"});
  // The change of 50 % is below the threshold of 60 %, so it counts as no change and the run
  // succeeds although it was asked to fail on regressions.
  EXPECT_EQ(runVantrel(second).status, 0);
}

// The baseline is given as an export target in four ways: by its own path, by a path with "." in
// it, through a symbolic link and through a hard link.
TEST(Baseline, AnExportMayNotReplaceIt) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  const auto old = dir.path() / "old.json";
  std::ofstream(old) << "{\"kept\": true}\n";
  const auto link = dir.path() / "link.json";
  std::filesystem::create_symlink(old, link);
  const auto hardLink = dir.path() / "hard.json";
  // A hard link is a second name of the same file, and nothing in its path points to the first.
  // Finding this one takes a comparison of the files themselves, not of their paths.
  std::filesystem::create_hard_link(old, hardLink);
  for (const auto& name :
       {old.string(), (dir.path() / "." / "old.json").string(), link.string(), hardLink.string()}) {
    const auto outcome =
        runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--runs", "1", "--warmup", "0",
                    "--quiet", "--baseline", old.string(), "--export-csv", name});
    EXPECT_EQ(outcome.status, kExitUsage) << name << ": " << outcome.err;
    EXPECT_NE(outcome.err.find("--baseline and --export-csv name one file"), std::string::npos)
        << outcome.err;
    // Checked after each attempt, as a write through either link would change the baseline too.
    EXPECT_EQ(contentOf(old), "{\"kept\": true}\n");
  }
}

TEST(Pin, EveryTwinRunsOnTheProcessorsGiven) {
  // The processors this process may use. In a container or under a pinned runner, processor 0 need
  // not be among them, so the test picks the first allowed one.
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  unsigned cpu = 0;
  // Ends because a running process is allowed on at least one processor.
  while (!CPU_ISSET(cpu, &allowed)) {
    ++cpu;
  }
  FakeTwinDir dir;
  const auto seen = dir.path() / "cpus";
  // The twin copies the kernel's record of its own shell process. `>>` keeps one line per run, so
  // a run that was not pinned, or did not happen, shows in the file.
  dir.add("ostra-oop",
          Behaviour::shows(kReport, "grep Cpus_allowed_list /proc/$$/status >> '" + seen.string() + "'"));
  const auto json = dir.path() / "pinned.json";
  const auto outcome =
      runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--runs", "2", "--warmup", "0",
                  "--quiet", "--pin", std::to_string(cpu), "--export-json", json.string()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string line = std::string("Cpus_allowed_list:\t").append(std::to_string(cpu)).append("\n");
  // Exactly two lines for two runs, with warm-up switched off. Had the pin been dropped after the
  // first run, the second line would differ on a machine with several processors.
  EXPECT_EQ(contentOf(seen), line + line);
  // The export records the list of processors, here with a single number.
  EXPECT_EQ(readJson(json)["context"]["settings"]["pinned_cpus"], nlohmann::json::array({cpu}));
  EXPECT_NE(outcome.out.find("every twin on processor " + std::to_string(cpu) + "\n"), std::string::npos)
      << outcome.out;
}

TEST(TargetPrecision, StopsAtTheFewestRunsOnceEveryIntervalIsNarrowEnough) {
  FakeTwinDir dir;
  // The wall time of a press that sleeps a tenth of a second varies by far less than half, even on a busy
  // machine; the reported phases do not vary at all.
  dir.add("ostra-oop", Behaviour::shows(kReport, "sleep 0.1"));
  const auto json = dir.path() / "precise.json";
  // Asks for at least 3 runs, and for every interval to lie within 50 %. No `--runs` is given, so
  // the upper limit is the default.
  const auto outcome =
      runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--target-precision", "50",
                  "--min-runs", "3", "--warmup", "0", "--quiet", "--export-json", json.string()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const auto settings = readJson(json)["context"]["settings"];
  // Fewer than 6 runs give no 95% interval, whatever --min-runs allows.
  EXPECT_EQ(settings["rounds"], 6);
  // `runs` is the limit, 100 by default, while `rounds` is how many were needed. The bench must
  // stop at the latter and say that the precision was reached.
  EXPECT_EQ(settings["runs"], 100);
  EXPECT_EQ(settings["reached_precision"], true);
  EXPECT_TRUE(outcome.out.starts_with("vantrel bench: 6 runs of each edition (every interval within ±50.0%)"))
      << outcome.out;
}

// Two editions and all six exports in one command. The contents are left to other tests; here
// every file just has to exist and hold something.
TEST(Exports, EveryFormatAtOnce) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  dir.add("ostra-plain", Behaviour::shows(kReport));
  std::vector<std::string> arguments{
      "--twin-dir", dir.path().string(), "bench", "ostra-oop", "ostra-plain", "--runs",
      "2",          "--warmup",          "0",     "--quiet"};
  // Each option with the file it writes. The names differ throughout, as two exports to one file
  // are refused.
  const char* const options[][2] = {{"--export-json", "b.json"}, {"--export-gbench", "g.json"},
                                    {"--export-csv", "b.csv"},   {"--export-markdown", "b.md"},
                                    {"--export-html", "b.html"}, {"--chart", "b.svg"}};
  for (const auto& [option, name] : options) {
    arguments.insert(arguments.end(), {option, (dir.path() / name).string()});
  }
  const auto outcome = runVantrel(arguments);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  for (const auto& [option, name] : options) {
    // Throws for a file that does not exist, which also fails the test.
    EXPECT_GT(std::filesystem::file_size(dir.path() / name), 0u) << option;
  }
  EXPECT_TRUE(contentOf(dir.path() / "b.html").starts_with("<!DOCTYPE html>"));
}

// Sets PATH for one test and puts it back.
class ScopedPath {
 public:
  // The old value is copied into a string before `setenv` runs, as the pointer from `getenv` may
  // not outlive a change of the variable. A PATH that was not set comes back as an empty one.
  explicit ScopedPath(const std::string& path) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", path.c_str(), 1);
  }
  // Runs on every way out of the test, also when an ASSERT returns early, so the tests after it
  // find their programs again.
  ~ScopedPath() { setenv("PATH", saved_.c_str(), 1); }
  // A copy would put PATH back a second time, at a moment the first object does not know of.
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;

 private:
  std::string saved_;
};

TEST(CommandLine, CountingWithoutValgrindIsOneLineNamingThePackageAndStatusTwo) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  // PATH holds the twins' folder alone, and no valgrind was added to it, so the search fails even
  // on a machine that has valgrind. The object needs a name: an unnamed one would restore PATH at
  // the end of this line.
  const ScopedPath path(dir.path().string());
  const auto outcome =
      runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--count", "instructions"});
  EXPECT_EQ(outcome.status, kExitUsage);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(
      outcome.err,
      "vantrel: valgrind is not installed (no valgrind on PATH): install the Debian package valgrind\n");
}

// A script called valgrind takes the place of the real one, hands out a fixed profile and notes
// each start. This makes the counts exact and lets the test count runs and warm-ups.
TEST(CommandLine, CountedBenchShowsTheInstructionsAndWarmsUpOnlyWhenAsked) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  // A small profile in the callgrind format: the counted event, then for each function its name
  // and a line with a line number and a cost. The 800000000 of FillTree appear below as 800.0 M
  // for construction.
  std::ofstream(dir.path() / "profile.txt") << "events: Ir\nfn=(1) TVTForm::FillTree(int)\n1 800000000\n"
                                               "fn=(2) TVTForm::FindPath(a)\n1 700000000\n"
                                               "fn=(3) TVTForm::ResetRoot()\n1 400000000\n";
  // Goes over its arguments to pick the output file from `--callgrind-out-file=` and the last
  // argument as the twin. It notes the run, writes the profile there and then becomes the twin, so
  // the press itself still happens and is answered as usual.
  dir.addScript("valgrind",
                "for a; do case \"$a\" in --callgrind-out-file=*) out=${a#*=} ;; esac; twin=$a; done\n"
                "echo run >> " +
                    (dir.path() / "runs.txt").string() + "\ncat " + (dir.path() / "profile.txt").string() +
                    " > \"$out\"\nexec \"$twin\"\n");
  // The fake folder comes first and hides a real valgrind; the system folders are still needed, as
  // the script calls `cat`.
  const ScopedPath path(dir.path().string() + ":/usr/bin:/bin");
  const auto outcome = runVantrel(
      {"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--count", "instructions", "--runs", "2"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // Both runs read the same profile, so the three values are equal and the spread is 0.00%.
  EXPECT_NE(
      outcome.out.find("ostra-oop  Construction      2       800.0 M      800.0   800.0   800.0  0.00%"),
      std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("; within 1%.\n"), std::string::npos) << outcome.out;
  // Counts the starts noted so far by reading the file again at each call, so the number grows
  // across both benches.
  const auto runs = [&] {
    std::ifstream in(dir.path() / "runs.txt");
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function.
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return lineCount(all);
  };
  // Two runs and nothing more: a counted bench does not warm up by itself.
  EXPECT_EQ(runs(), 2u);
  runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--count", "instructions", "--runs",
              "1", "--warmup", "1", "--quiet"});
  // The second bench adds one warm-up and one run to the 2 before it.
  EXPECT_EQ(runs(), 4u);
}

// A saved bench rendered again by vantrel report gives what the bench gave: its summary and every export,
// byte for byte.
TEST(Report, RendersASavedBenchAsTheBenchDid) {
  // Runs three different benches with all six exports, has report write the same six from the
  // saved JSON, and compares the results. Whatever the summary or an export shows must therefore
  // be stored in, or follow from, the JSON.
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  dir.add("ostra-plain", Behaviour::shows(kReport));
  dir.add("merrow-oop", Behaviour::pressDoes("printf 'garbage\\n'"));
  dir.add("mine", Behaviour::shows(kPlainReport));
  std::ofstream(dir.path() / "profile.txt") << "events: Ir\nfn=(1) TVTForm::FillTree(int)\n1 800000000\n"
                                               "fn=(2) TVTForm::FindPath(a)\n1 700000000\n"
                                               "fn=(3) TVTForm::ResetRoot()\n1 400000000\n";
  // Like the script of the counted bench but without noting its runs. It is used by the bench that
  // counts instructions.
  dir.addScript("valgrind",
                "for a; do case \"$a\" in --callgrind-out-file=*) out=${a#*=} ;; esac; twin=$a; done\n"
                "cat " +
                    (dir.path() / "profile.txt").string() + " > \"$out\"\nexec \"$twin\"\n");
  const ScopedPath path(dir.path().string() + ":/usr/bin:/bin");
  const auto mine = addedEdition(dir, "mine", "arena").string();
  // The first has a repeated edition, a failing twin, an added edition, a warm-up and a fixed
  // seed. The second counts instructions. The third asks for a precision but stops at 4 runs, too
  // few for a 95% interval, so the saved bench is one that missed its target.
  const std::vector<std::vector<std::string>> benches = {
      {"ostra-oop", "ostra-plain", "ostra-oop", "merrow-oop", "--edition-file", mine, "--runs", "3",
       "--warmup", "1", "--seed", "7"},
      {"ostra-oop", "--count", "instructions", "--runs", "2"},
      {"ostra-plain", "--target-precision", "50", "--min-runs", "2", "--runs", "4"},
  };
  const char* const options[][2] = {{"--export-json", "json"}, {"--export-gbench", "gbench"},
                                    {"--export-csv", "csv"},   {"--export-markdown", "md"},
                                    {"--export-html", "html"}, {"--chart", "svg"}};
  for (const auto& bench : benches) {
    std::vector<std::string> arguments{"--twin-dir", dir.path().string(), "bench", "--quiet"};
    arguments.insert(arguments.end(), bench.begin(), bench.end());
    // Report reads the JSON export of the bench just run. Its own exports go to names beginning
    // with "report.", so that nothing compared below is overwritten by it.
    std::vector<std::string> again{"report", (dir.path() / "bench.json").string()};
    for (const auto& [option, name] : options) {
      arguments.insert(arguments.end(), {option, (dir.path() / ("bench." + std::string(name))).string()});
      again.insert(again.end(), {option, (dir.path() / ("report." + std::string(name))).string()});
    }
    const auto benched = runVantrel(arguments);
    // The bench with the failing twin ends with `kExitFailure` and has still saved its results. A
    // higher status would mean that it was refused and that there is nothing to render.
    ASSERT_LE(benched.status, kExitFailure) << benched.err;
    const auto reported = runVantrel(again);
    // Report succeeds even for a bench that had failed runs: it answers for the rendering and not
    // for the bench.
    EXPECT_EQ(reported.status, 0) << reported.err;
    EXPECT_EQ(reported.err, "");
    // The second argument tells the three benches apart in a failure: ostra-plain, --count or
    // --target-precision.
    EXPECT_EQ(reported.out, benched.out) << bench[1];
    for (const auto& [option, name] : options) {
      EXPECT_EQ(contentOf(dir.path() / ("report." + std::string(name))),
                contentOf(dir.path() / ("bench." + std::string(name))))
          << option << " of " << bench[1];
    }
  }
}

// Three ways for a saved file to be of no use: broken JSON, a schema version that is not known,
// and a known version without the expected content. Each must be told apart in its message.
TEST(Report, ASavedBenchThatCannotBeReadIsOneLineAndStatusTwo) {
  FakeTwinDir dir;
  const auto file = dir.path() / "old.json";
  struct Case {
    std::string content;
    std::string message;
  };
  const Case cases[] = {
      {"{", file.string() + " is not JSON"},
      {R"({"schema_version": 5, "results": []})",
       file.string() + " is of schema version 5, which this vantrel does not know"},
      {R"({"schema_version": 3, "results": []})", file.string() + " is not a vantrel bench export: "},
  };
  for (const auto& c : cases) {
    // Opening the stream empties the file, so each case replaces the content of the one before.
    std::ofstream(file) << c.content;
    const auto outcome =
        runVantrel({"report", file.string(), "--export-html", (dir.path() / "x.html").string()});
    EXPECT_EQ(outcome.status, kExitUsage);
    EXPECT_EQ(outcome.out, "");
    // The third message goes on with a detail after its colon, so just the beginning is compared;
    // the line count below keeps the detail on the same line.
    EXPECT_TRUE(outcome.err.starts_with("vantrel: " + c.message)) << outcome.err;
    EXPECT_EQ(lineCount(outcome.err), 1u) << outcome.err;
    // The export must not be created before the input has been read and accepted.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.html"));
  }
}

// "-" is standard input, as for compare.
TEST(Report, ReadsASavedBenchFromStandardInput) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  const auto json = dir.path() / "bench.json";
  ASSERT_EQ(runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--runs", "2", "--quiet",
                        "--export-json", json.string()})
                .status,
            0);
  const auto fromFile = runVantrel({"report", json.string()});
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  // Runs report with `text` as standard input by giving `std::cin` another buffer. The old buffer
  // is put back before `input` goes out of scope, or `std::cin` would point to a destroyed one.
  // Setting a buffer also clears the stream's state, so the end of input met in one call does not
  // carry over to the next.
  const auto fromInput = [&](const std::string& text) {
    std::istringstream input(text);
    auto* const saved = std::cin.rdbuf(input.rdbuf());
    const auto outcome = runVantrel({"report", "-"});
    std::cin.rdbuf(saved);
    return outcome;
  };
  const auto read = fromInput(contentOf(json));
  EXPECT_EQ(read.status, 0) << read.err;
  // The source of the bench must not show in the summary: the same content gives the same text
  // from a file and from standard input.
  EXPECT_EQ(read.out, fromFile.out);
  const auto broken = fromInput("{");
  EXPECT_EQ(broken.status, kExitUsage);
  // Names standard input where the message for a file names its path.
  EXPECT_EQ(broken.err, "vantrel: standard input is not JSON\n");
}

TEST(CommandLine, BenchWithAllocatorsShowsEachEditionsRowsAndRatios) {
  // The result holds a map of allocators to libraries when all were found. If it holds its other
  // alternative, mimalloc is missing on this machine and there is nothing to run, so the test is
  // skipped and does not fail.
  if (!std::holds_alternative<std::map<Allocator, std::filesystem::path>>(
          locateAllocators(std::vector{Allocator::Mimalloc}, systemLoaderFolders()))) {
    GTEST_SKIP() << "mimalloc is not installed";
  }
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  dir.add("ostra-plain", Behaviour::shows(kReport));
  const auto json = dir.path() / "bench.json";
  const auto outcome = runVantrel({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "ostra-plain",
                                   "--allocator", "system", "--allocator", "mimalloc", "--runs", "1",
                                   "--warmup", "0", "--export-json", json.string()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // The line end at the start ties each text to the beginning of a row, and the padding pins the
  // width of the name column. The last two are the two kinds of ratio: one edition under two
  // allocators, and two editions under the same one.
  for (const char* shown :
       {"\nostra-oop             Construction", "\nostra-oop+mimalloc    Construction",
        "\nostra-plain+mimalloc  Construction", "\nostra-oop+mimalloc / ostra-oop (allocator)     ",
        "\nostra-oop+mimalloc / ostra-plain+mimalloc (design)"}) {
    EXPECT_NE(outcome.out.find(shown), std::string::npos) << shown << " in\n" << outcome.out;
  }
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  std::vector<std::string> rows;
  for (const auto& result : exported["results"]) {
    rows.push_back(result["command"].get<std::string>() + " " + result["allocator"].get<std::string>());
  }
  // Two editions under two allocators give 4 rows, grouped by edition. The system allocator adds
  // no suffix to the name, while mimalloc does.
  EXPECT_EQ(rows, (std::vector<std::string>{"ostra-oop system", "ostra-oop+mimalloc mimalloc",
                                            "ostra-plain system", "ostra-plain+mimalloc mimalloc"}));
  // Interleaved: the round runs every row once; a row under another allocator runs its edition's twin.
  ASSERT_EQ(exported["runs"].size(), 4u);
  // Pairs the row's name with the edition whose twin ran: the row ostra-oop+mimalloc has to belong
  // to the twin ostra-oop.
  std::vector<std::string> ran;
  for (const auto& run : exported["runs"]) {
    ran.push_back(run["command"].get<std::string>() + " " + run["edition"].get<std::string>());
  }
  // Sorted because the order within a round is not what is checked here, just that each row ran
  // once.
  std::ranges::sort(ran);
  EXPECT_EQ(ran, (std::vector<std::string>{"ostra-oop ostra-oop", "ostra-oop+mimalloc ostra-oop",
                                           "ostra-plain ostra-plain", "ostra-plain+mimalloc ostra-plain"}));
}

TEST(CommandLine, ScaleWritesItsTableJsonAndChart) {
  FakeTwinDir dir;
  // Long enough for its own peak memory to be read, as a real one lives.
  dir.addScript("ostra-plain-bench",
                "sleep 0.05; name=${1#--benchmark_filter=^}; name=${name%\\$}\n"
                "printf '{\"benchmarks\": [{\"name\": \"%s\", \"entries\": %s, \"ns_per_entry\": 5}]}\\n' "
                "\"$name\" \"${name#*/}\"\n");
  // The bench folder and the outputs share one directory; the script is found by its name,
  // ostra-plain-bench.
  const auto json = dir.path() / "scale.json";
  const auto chart = dir.path() / "scale.svg";
  const auto outcome = runVantrel({"scale", "ostra-plain", "--bench-dir", dir.path().string(),
                                   "--export-json", json.string(), "--chart", chart.string()});
  EXPECT_EQ(outcome.status, 0) << outcome.err << outcome.out;
  // The script always answers 5 ns per entry, so the four budgets show the same 5.0 in the row.
  EXPECT_NE(outcome.out.find("ostra-plain  Construction [ns/entry]    5.0    5.0     5.0      5.0"),
            std::string::npos)
      << outcome.out;
  EXPECT_EQ(outcome.out.find("ostra-oop"), std::string::npos) << outcome.out;
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  // The third budget is 100000 entries; the script takes that number from the filter it is given,
  // so it has travelled to the program and back.
  EXPECT_EQ(exported["editions"][0]["phases"]["destruction"][2]["entries"], 100000.0);
  EXPECT_TRUE(std::filesystem::file_size(chart) > 0);

  // Without --bench-dir, the programs are looked for in bench/ of the twins' folder.
  const auto missing = runVantrel({"--twin-dir", dir.path().string(), "scale", "ostra-plain", "--quiet"});
  EXPECT_EQ(missing.status, kExitFailure);
  EXPECT_NE(
      missing.out.find("no microbenchmark program " + (dir.path() / "bench/ostra-plain-bench").string()),
      std::string::npos)
      << missing.out;
}

}  // namespace
}  // namespace suite
