/*
 * Drives the whole command line in-process and compares the exit status, standard output and
 * standard error of each call. Each test passes its words to run, which hands back an Outcome.
 * Tests that start a twin first fill a FakeTwinDir with scripted behaviours and point the command
 * at it by --twin-dir or the environment, so no real twin is needed.
 */
#include "suite/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "suite/fake_twins.h"

namespace suite {
namespace {

using testing::Behaviour;
using testing::FakeTwinDir;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Puts the program name in front, as a shell would, so callers give only the words after it.
Outcome run(const std::vector<std::string>& arguments) {
  std::vector<std::string> words{"vantrel"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<const char*> argv;
  // The pointers are taken only after words is complete: growing it later could move the strings
  // and leave argv dangling.
  for (const auto& word : words) {
    argv.push_back(word.c_str());
  }
  std::ostringstream out;
  std::ostringstream err;
  const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

// Counts line feeds, so a last line without one is not counted; an error of exactly one line must
// therefore end in a line feed.
std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string named;  // the error line names this
};

// Found by GoogleTest through the namespace of UsageCase; without it a failing case would be
// printed as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* out) {
  *out << c.name;
}

class BadInput : public ::testing::TestWithParam<UsageCase> {};

// Standard output must stay empty, so a caller who pipes it never mistakes an error for a result.
TEST_P(BadInput, OneLineNamingItAndStatusTwo) {
  const auto outcome = run(GetParam().arguments);
  EXPECT_EQ(outcome.status, kExitUsage);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(lineCount(outcome.err), 1u) << outcome.err;
  EXPECT_TRUE(outcome.err.starts_with("vantrel: ")) << outcome.err;
  EXPECT_NE(outcome.err.find(GetParam().named), std::string::npos) << outcome.err;
}

// The third value is only the part of the message that names the culprit, not its full wording.
// MissingButton expects the placeholder BUTTON, as there is no word of the user's to quote.
// UnwritableExport counts as bad usage too, although its options parse; it relies on /nonexistent
// being absent on the machine.
INSTANTIATE_TEST_SUITE_P(
    Usage, BadInput,
    ::testing::Values(UsageCase{"NoCommand", {}, "command is required"},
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
                      UsageCase{"UnwritableExport",
                                {"bench", "--export-csv", "/nonexistent/dir/x.csv"},
                                "/nonexistent/dir/x.csv"}),
    [](const auto& test) { return test.param.name; });

TEST(CommandLine, HelpAndVersion) {
  const auto help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"list", "press", "bench", "--twin-dir"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const auto benchHelp = run({"bench", "--help"});
  EXPECT_EQ(benchHelp.status, 0);
  for (const char* word : {"--runs", "--warmup", "--timeout", "--quiet", "--export-json", "--export-gbench",
                           "--export-csv", "--export-markdown", "--chart"}) {
    EXPECT_NE(benchHelp.out.find(word), std::string::npos) << word;
  }
  const auto version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("vantrel ") + VANTREL_VERSION + "\n");
}

TEST(CommandLine, ListsEveryEditionNameFirst) {
  const auto listed = run({"list"});
  EXPECT_EQ(listed.status, 0);
  // The whole text is compared, so column widths count: merrow-plain has 12 characters and is
  // followed by two blanks, ostra-oop has 9 and is followed by five.
  EXPECT_EQ(listed.out,
            "ostra-oop     ostra   oop\n"
            "ostra-plain   ostra   plain\n"
            "merrow-oop    merrow  oop\n"
            "merrow-plain  merrow  plain\n");
}

// The times are, in order, total, construction, destruction and find: 1000, 500, 100 and 200 ms.
// The bench test below looks for the 500 again.
const std::string kReport = testing::ostraReport("00:01:000", "00:00:500", "00:00:100", "00:00:200");

TEST(CommandLine, PressPrintsTheLinesThenTheMessages) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  const auto plain = run({"--twin-dir", dir.path().string(), "press", "ostra-oop", "bench"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  // The list line gets a line feed, but the message is printed just as it came, with its own line
  // ends.
  EXPECT_EQ(plain.out, "Search a: C:\\a\n" + kReport);
  const auto json = run({"--twin-dir", dir.path().string(), "press", "ostra-oop", "create", "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  // Both sides are compared as parsed JSON, so key order and blanks do not matter. The word create
  // appears here as the control's name, bCreateTree.
  EXPECT_EQ(nlohmann::json::parse(json.out), (nlohmann::json{{"edition", "ostra-oop"},
                                                             {"button", "bCreateTree"},
                                                             {"lines", {"Search a: C:\\a"}},
                                                             {"messages", {kReport}}}));
}

TEST(CommandLine, PressOfAFailingTwinIsStatusOne) {
  FakeTwinDir dir;
  // In the shell, $$ is the script's own process id, so the twin dies by SIGSEGV, which is signal
  // 11 on Linux.
  dir.add("ostra-oop", Behaviour::pressDoes("kill -SEGV $$"));
  const auto crashed = run({"--twin-dir", dir.path().string(), "press", "ostra-oop", "bench"});
  EXPECT_EQ(crashed.status, kExitFailure);
  EXPECT_TRUE(crashed.err.starts_with("vantrel: ostra-oop: killed by signal 11")) << crashed.err;
  // The edition is known but its folder does not exist, so this is a failure to start a twin and
  // not a usage error.
  const auto missing = run({"--twin-dir", (dir.path() / "none").string(), "press", "ostra-plain", "bench"});
  EXPECT_EQ(missing.status, kExitFailure);
  EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
}

TEST(CommandLine, BenchReportsEachFailedRunWithItsCauseAndWritesTheExports) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  dir.add("ostra-plain", Behaviour::pressDoes("printf 'garbage\\n'"));
  const auto json = dir.path() / "bench.json";
  const auto chart = dir.path() / "bench.svg";
  // Without warm-up, two editions with two runs each make four runs. One edition fails in both,
  // which sets the exit status but must stop neither the other edition nor the exports.
  const auto outcome = run({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "ostra-plain", "--runs",
                            "2", "--warmup", "0", "--export-json", json.string(), "--chart", chart.string()});
  EXPECT_EQ(outcome.status, kExitFailure) << outcome.err;
  EXPECT_NE(outcome.out.find("Failed runs:\n"
                             "  ostra-plain run 1: printed what is not a protocol line: garbage\n"
                             "  ostra-plain run 2: printed what is not a protocol line: garbage\n"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("ostra-oop    Construction [ms]     2     500"), std::string::npos)
      << outcome.out;
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  // Failed runs are exported too, hence 4 and not 2, while the first result holds the times of its
  // own two runs.
  EXPECT_EQ(exported["runs"].size(), 4u);
  EXPECT_EQ(exported["results"][0]["times"].size(), 2u);
  // file_size throws when the file does not exist, so a chart that was never written also fails
  // the test.
  EXPECT_TRUE(std::filesystem::file_size(chart) > 0);
}

TEST(CommandLine, BenchOfNamedEditionsOnlyAndTwinDirFromTheEnvironment) {
  FakeTwinDir dir;
  dir.add("ostra-plain", Behaviour::shows(kReport));
  // Only ostra-plain exists in this folder, so starting any other edition would fail and show in
  // the status.
  setenv("VANTREL_TWIN_DIR", dir.path().c_str(), 1);
  const auto outcome = run({"bench", "ostra-plain", "--runs", "1", "--warmup", "0", "--quiet"});
  // The environment belongs to the whole process; left set, it would reach the tests that run
  // afterwards.
  unsetenv("VANTREL_TWIN_DIR");
  EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out.find("ostra-oop"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("ostra-plain"), std::string::npos) << outcome.out;
}

}  // namespace
}  // namespace suite
