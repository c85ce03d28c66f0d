// `bench --record`, `record`, `history` and `bench --baseline-history` through the command line, on fake
// twins and a history in a temporary SQLite file.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "suite/cli/verdict_options.h"
#include "suite/export/bench_json.h"
#include "suite/history/history.h"
#include "suite/history/history_error.h"
#include "tests/support/fake_twins.h"
#include "tests/support/vantrel_run.h"

namespace suite {
namespace {

using nlohmann::json;
using testing::Behaviour;
using testing::FakeTwinDir;
using testing::runVantrel;
using testing::VantrelRun;

// A fake twin answers at once, so its phases stay within the wall time the runner measures; the slower
// one takes its time as its report says.
const std::string kReport = testing::ostraReport("00:00:015", "00:00:005", "00:00:005", "00:00:005");
// The total is 10 + 25 + 5 ms. Find stays at the 5 ms of kReport, so three of the four figures
// change.
const std::string kSlower = testing::ostraReport("00:00:040", "00:00:010", "00:00:025", "00:00:005");
// Fifty milliseconds, more than the 40 ms the report claims, so that the phases fit in the
// measured wall time.
const std::string kSlowerTakes = "sleep 0.05";

// Benches a fake twin and records into one history file, both in the fixture's own folder. The
// file does not exist until a test records, and some tests depend on that.
class HistoryCommand : public ::testing::Test {
 protected:
  HistoryCommand() : history_((dir_.path() / "history.sqlite").string()) {}

  // An empty label means that the bench is not recorded. --history is added only when recording or
  // comparing with the history, because the command refuses it otherwise. The twin is installed
  // anew on each call, so a test that needs a special twin calls runVantrel() itself.
  VantrelRun bench(const std::string& label, bool slower = false, std::vector<std::string> extra = {}) {
    dir_.add("ostra-oop", slower ? Behaviour::shows(kSlower, kSlowerTakes) : Behaviour::shows(kReport));
    std::vector<std::string> arguments{"--twin-dir", dir_.path().string(), "bench", "ostra-oop", "--runs",
                                       "3",          "--warmup",           "0",     "--quiet"};
    if (!label.empty()) {
      arguments.insert(arguments.end(), {"--record", "--label", label});
    }
    if (!label.empty() || std::ranges::find(extra, "--baseline-history") != extra.end()) {
      arguments.insert(arguments.end(), {"--history", history_});
    }
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runVantrel(arguments);
  }
  VantrelRun history(std::vector<std::string> extra = {}) const {
    std::vector<std::string> arguments{"history", "--history", history_};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runVantrel(arguments);
  }
  // Reads the labels from the file and not from the output of `history`, which escapes line
  // breaks. They come in the order the benches were recorded.
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    HistoryLocation location;
    location.file = history_;
    for (const auto& bench : openHistory(location, HistoryAccess::Read).read()) {
      out.push_back(bench.label);
    }
    return out;
  }
  std::string file(const std::string& name) const { return (dir_.path() / name).string(); }

  // Declared before history_, as members are built in this order and the constructor takes the
  // path from dir_.
  FakeTwinDir dir_;
  std::string history_;
};

json readJson(const std::string& path) {
  std::ifstream in(path);
  return json::parse(in);
}

TEST_F(HistoryCommand, NamesTheStepAtTheBenchMadeSlower) {
  // Benches 1 to 4 answer with 15 ms in total and 5 to 8 with 40 ms, so the step belongs to bench
  // 5, the first of the slower ones: (40 - 15) / 15 is +166.7%.
  for (int i = 1; i <= 8; ++i) {
    const auto outcome = bench("commit-" + std::to_string(i), i >= 5);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("Recorded as bench " + std::to_string(i) + " in " + history_ +
                               ", labelled \"commit-" + std::to_string(i) + "\"."),
              std::string::npos)
        << outcome.out;
  }
  const auto outcome = history({"--export-json", file("trends.json"), "--export-csv", file("trends.csv"),
                                "--export-html", file("trends.html")});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("8 benches of"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("ostra-oop: Total [ms]"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("Step at bench 5, \"commit-5\""), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("15.0 → 40.0 ms (+166.7%)"), std::string::npos) << outcome.out;
  // Find did not change: no step is named there.
  const auto find = outcome.out.find("ostra-oop: Find [ms]");
  // Without the section, `find` would be npos, and the search below would find nothing and pass.
  ASSERT_NE(find, std::string::npos);
  EXPECT_EQ(outcome.out.find("Step at", find), std::string::npos) << outcome.out.substr(find);

  const auto exported = readJson(file("trends.json"));
  EXPECT_EQ(exported["benches"], 8);
  for (const auto& trend : exported["trends"]) {
    SCOPED_TRACE(trend["metric"].get<std::string>());
    EXPECT_EQ(trend["benches"].size(), 8u);
    if (trend["metric"] == "find") {
      EXPECT_TRUE(trend["steps"].empty());
    } else {
      ASSERT_EQ(trend["steps"].size(), 1u);
      EXPECT_EQ(trend["steps"][0]["bench"], 5);
      EXPECT_EQ(trend["steps"][0]["label"], "commit-5");
      EXPECT_LT(trend["steps"][0]["p_value"].get<double>(), 0.05);
    }
  }
  std::ifstream csv(file("trends.csv"));
  std::string header;
  std::getline(csv, header);
  EXPECT_EQ(header, "edition,metric,unit,bench,label,date,runs,median,low,high,change,step_p");
  std::size_t lines = 0;
  std::size_t steps = 0;
  for (std::string line; std::getline(csv, line); ++lines) {
    // step_p is the last column and is empty where there is no step, so such a line ends with a
    // comma and a line with a step does not.
    steps += line.starts_with("ostra-oop,") && !line.ends_with(",") ? 1 : 0;
  }
  // Four metrics with one line for each of the eight benches; the header has been read before the
  // loop.
  EXPECT_EQ(lines, 4u * 8u);
  EXPECT_EQ(steps, 3u);  // total, construction and destruction, each at bench 5
  std::ifstream html(file("trends.html"));
  const std::string page{std::istreambuf_iterator<char>(html), std::istreambuf_iterator<char>()};
  EXPECT_NE(page.find("<svg"), std::string::npos);
  EXPECT_NE(page.find("Step at bench 5, &quot;commit-5&quot;"), std::string::npos);
}

TEST_F(HistoryCommand, NamesNoStepInUnchangedBenches) {
  for (int i = 1; i <= 8; ++i) {
    ASSERT_EQ(bench("commit-" + std::to_string(i)).status, 0);
  }
  const auto outcome = history();
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out.find("Step at"), std::string::npos) << outcome.out;
  std::size_t noStep = 0;
  // Counts the sentences, moving one character on each time, or the search would stay on the same
  // one.
  for (auto at = outcome.out.find("No step."); at != std::string::npos;
       at = outcome.out.find("No step.", at + 1)) {
    ++noStep;
  }
  EXPECT_EQ(noStep, 4u);
}

TEST_F(HistoryCommand, SaysInOneLineWhatItCannotShow) {
  ASSERT_EQ(bench("only").status, 0);
  // A bench of another machine, from a saved export.
  const auto exported = bench("", false, {"--export-json", file("run.json")});
  ASSERT_EQ(exported.status, 0) << exported.err;
  auto saved = readJson(file("run.json"));
  // Changing the host name in the export is enough to make the history count the bench as another
  // machine's.
  saved["context"]["machine"]["host_name"] = "elsewhere";
  std::ofstream(file("elsewhere.json")) << saved.dump();
  ASSERT_EQ(runVantrel({"record", file("elsewhere.json"), "--history", history_, "--label", "far"}).status,
            0);

  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string told;
  } cases[] = {
      {"one bench", {}, "one bench of "},
      {"other machines",
       {},
       "1 bench of other machines are not shown: elsewhere (1); choose one with --machine"},
      {"an edition without a record", {"--edition", "ostra-plain"}, "ostra-plain: no bench of "},
      {"another machine asked", {"--machine", "elsewhere"}, "1 bench of elsewhere"},
      {"nothing since", {"--since", "2999-01-01"}, "no bench of "},
  };
  // Having nothing to show is an answer and not an error, so these exit with 0, while the
  // `refused` ones below do not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto outcome = history(c.arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find(c.told), std::string::npos) << outcome.out;
  }
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string told;
  } refused[] = {
      {{"--since", "yesterday"}, kExitUsage, "--since: \"yesterday\" is no date"},
      {{"--metric", "speed"}, kExitUsage, "--metric: unknown metric \"speed\""},
      {{"--last", "0"}, kExitUsage, "--last"},
      {{"--history", file("none.sqlite")}, kExitHistoryUnreachable, "there is no history there"},
  };
  for (const auto& c : refused) {
    // The last case brings its own --history, naming a file that does not exist, so the fixture's
    // file is added for the others alone.
    const auto outcome = runVantrel([&] {
      std::vector<std::string> arguments{"history"};
      if (c.arguments[0] != "--history") {
        arguments.insert(arguments.end(), {"--history", history_});
      }
      arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
      return arguments;
    }());
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_NE(outcome.err.find(c.told), std::string::npos) << outcome.err;
  }
}

TEST_F(HistoryCommand, RecordsASavedExportFromAFileOrStandardInput) {
  const auto exported = bench("", false, {"--export-json", file("run.json")});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(runVantrel({"record", file("run.json"), "--history", history_, "--label", "from a file"}).status,
            0);
  std::ifstream saved(file("run.json"));
  std::istringstream input(
      std::string{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()});
  auto* const old = std::cin.rdbuf(input.rdbuf());
  const auto piped = runVantrel({"record", "-", "--history", history_, "--label", "piped"});
  std::cin.rdbuf(old);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(labels(), (std::vector<std::string>{"from a file", "piped"}));
  // A SQLite file is not a JSON export. It must be refused before the target history is opened,
  // since recording into a new history creates the file looked for below.
  const auto notAnExport = runVantrel({"record", history_, "--history", file("other.sqlite")});
  EXPECT_EQ(notAnExport.status, kExitUsage);
  EXPECT_FALSE(std::filesystem::exists(file("other.sqlite")));
}

TEST_F(HistoryCommand, KeepsHostileLabelsAndRefusesOnesItCannotKeep) {
  // Quotes, comment signs, placeholders, wildcards, a line break, text beyond ASCII and a label
  // that looks like an option. They have to come back byte for byte, so a label may not become
  // part of an SQL statement, and the word after --label is taken as its value even when it starts
  // with dashes.
  const std::vector<std::string> hostile = {
      "it's",        "\"; DROP TABLE benches; --",   "'); DELETE FROM runs; --", "$1 ?", "%_*[]\\",
      "line\nbreak", "\xF0\x9F\x93\x88 caf\xC3\xA9", "--not-an-option",
  };
  for (const auto& label : hostile) {
    const auto outcome = bench(label);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
  }
  EXPECT_EQ(labels(), hostile);
  // Each found by a pattern of itself, its wildcards escaped.
  const auto outcome = history({"--label-pattern", "\\%_\\*[]\\\\", "--export-json", file("one.json")});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(readJson(file("one.json"))["trends"][0]["benches"][0]["label"], "%_*[]\\");
  // A line break is shown escaped, so that a label cannot forge a line of the table.
  EXPECT_EQ(history().out.find("line\nbreak"), std::string::npos);

  // The first ends in a byte that opens a three-byte sequence but has nothing after it; the second
  // is an overlong form of "/", which UTF-8 forbids.
  const struct {
    std::string label;
    std::string cause;
  } refused[] = {
      {"caf\xE9", "it is not UTF-8 text"},
      {"\xC0\xAF", "it is not UTF-8 text"},
  };
  dir_.add("ostra-oop", Behaviour::shows(kReport, "echo run >> '" + file("runs") + "'"));
  for (const auto& c : refused) {
    const auto refusal = runVantrel({"--twin-dir", dir_.path().string(), "bench", "ostra-oop", "--runs", "1",
                                     "--record", "--label", c.label, "--history", history_});
    EXPECT_EQ(refusal.status, kExitUsage);
    EXPECT_NE(refusal.err.find("--label: the label cannot be recorded: " + c.cause), std::string::npos)
        << refusal.err;
  }
  EXPECT_FALSE(std::filesystem::exists(file("runs")));  // refused before the first run
  EXPECT_EQ(labels(), hostile);
}

TEST_F(HistoryCommand, AnInterruptedBenchIsNotRecordedAndSaysSo) {
  ASSERT_EQ(bench("before").status, 0);
  // The twin sends SIGINT to the process that started it and then waits, so the signal arrives in
  // the middle of a run. With exec, sleep takes the place of the shell, and stopping the twin
  // leaves no child behind.
  dir_.add("ostra-oop", Behaviour::pressDoes("kill -INT $PPID; exec sleep 30"));
  const auto outcome =
      runVantrel({"--twin-dir", dir_.path().string(), "bench", "ostra-oop", "--runs", "3", "--warmup", "0",
                  "--quiet", "--record", "--label", "interrupted", "--history", history_});
  // The shell's convention for an end by signal: 128 + 2 is 130.
  EXPECT_EQ(outcome.status, 128 + SIGINT) << outcome.err;
  EXPECT_NE(outcome.err.find("interrupted by SIGINT; no export was written, and the bench was not recorded"),
            std::string::npos)
      << outcome.err;
  EXPECT_EQ(labels(), std::vector<std::string>{"before"});
}

// Another program takes a table of the history away while the bench runs: the record fails, says so in
// one line and exits with its status, the exports written and the history as it was.
TEST_F(HistoryCommand, ARecordThatFailsIsOneLineAndItsStatusTheExportsWritten) {
  ASSERT_EQ(bench("before").status, 0);
  // Both runs execute this, and the second finds the table already gone; without IF EXISTS its
  // script would end in an error.
  dir_.add("ostra-oop",
           Behaviour::shows(kReport, "python3 -c \"import sqlite3; c = sqlite3.connect('" + history_ +
                                         "'); c.execute('DROP TABLE IF EXISTS run_phases'); c.commit()\""));
  const auto outcome =
      runVantrel({"--twin-dir", dir_.path().string(), "bench", "ostra-oop", "--runs", "2", "--warmup", "0",
                  "--quiet", "--record", "--label", "lost", "--history", history_, "--export-json",
                  file("lost.json"), "--export-csv", file("lost.csv")});
  EXPECT_EQ(outcome.status, kExitHistoryFailed) << outcome.err;
  EXPECT_NE(outcome.err.find("vantrel: the bench was not recorded, and the history is as it was: " +
                             history_ + ": no such table: run_phases"),
            std::string::npos)
      << outcome.err;
  // The first line break is the last character, so there is one line. An empty text would pass
  // too, as 0 - 1 wraps round to npos, which is why the message is looked for first.
  EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
  EXPECT_EQ(readJson(file("lost.json"))["runs"].size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(file("lost.csv")));
  HistoryLocation location;
  location.file = history_;
  auto history = openHistory(location, HistoryAccess::Read);
  // Asks the benches table directly, as labels() reads whole benches and one of the history's
  // tables is gone. No row "lost" is there, so the failed record left nothing in this table.
  EXPECT_EQ(history.store().rows("SELECT label FROM benches"),
            (std::vector<SqlRow>{{SqlValue(std::string("before"))}}));
}

TEST_F(HistoryCommand, AHistoryThatCannotBeUsedStopsTheBenchBeforeItsFirstRun) {
  // Made for run.json alone: nothing is recorded, so history_ does not exist in this test. The
  // cases that name it and expect kExitUsage therefore show that the options are checked before
  // the history is opened.
  const auto exported = bench("", false, {"--export-json", file("run.json")});
  ASSERT_EQ(exported.status, 0) << exported.err;
  // Text where a SQLite header should be, so the file exists and can be read but is no database.
  std::ofstream(file("notes.sqlite")) << std::string(4096, 'x');
  dir_.add("ostra-oop", Behaviour::shows(kReport, "echo run >> '" + file("runs") + "'"));
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string told;
  } cases[] = {
      {{"--record", "--history", file("notes.sqlite")}, kExitHistoryCorrupt, file("notes.sqlite") + ": "},
      {{"--baseline-history", "--history", file("none.sqlite")},
       kExitHistoryUnreachable,
       "there is no history there"},
      {{"--label", "x"}, kExitUsage, "--label applies only with --record"},
      {{"--history", history_}, kExitUsage, "--history applies only with --record or --baseline-history"},
      {{"--baseline-history", "1", "--history", history_}, kExitUsage, "--baseline-history: 1 is"},
      {{"--baseline-history", "--baseline", file("run.json"), "--history", history_},
       kExitUsage,
       "--baseline"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"--twin-dir", dir_.path().string(), "bench", "ostra-oop", "--runs",
                                       "1"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto outcome = runVantrel(arguments);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_NE(outcome.err.find(c.told), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;  // one line
  }
  EXPECT_FALSE(std::filesystem::exists(file("runs")));
}

TEST_F(HistoryCommand, GatesABenchAgainstTheRecordedOnes) {
  ASSERT_EQ(bench("first").status, 0);
  // One recorded bench tells no spread: nothing is gated, and it says so.
  const auto tooFew = bench("", true, {"--baseline-history", "--fail-on-regression"});
  EXPECT_EQ(tooFew.status, 0) << tooFew.err;
  EXPECT_NE(tooFew.out.find("Not compared with the history"), std::string::npos) << tooFew.out;
  // With "first" this makes six recorded benches, the number the comparison names below.
  for (int i = 2; i <= 6; ++i) {
    ASSERT_EQ(bench("commit-" + std::to_string(i)).status, 0);
  }
  // Gated on what the fake twin reports: its wall and CPU times are the loaded machine's.
  const auto same = bench(
      "", false,
      {"--baseline-history", "--gate", "total", "--fail-on-regression", "--export-json", file("same.json")});
  EXPECT_EQ(same.status, 0) << same.out << same.err;
  EXPECT_NE(same.out.find("vantrel compare: the history's last 6 benches of "), std::string::npos)
      << same.out;
  // What is printed before the comparison may name the total too, so the text is cut at the
  // comparison's heading first and then at its total, to read the verdict from that one line.
  const auto compared = same.out.substr(same.out.find("vantrel compare:"));
  const auto total = compared.substr(compared.find("Total [ms]"));
  EXPECT_NE(total.substr(0, total.find('\n')).find("no change"), std::string::npos) << same.out;
  EXPECT_EQ(readJson(file("same.json"))["comparison"]["settings"]["test"], "Student's t of log medians");

  // Four of the six are used. This bench is not recorded, so its slower figures do not enter the
  // history and the next gates still compare with the faster ones.
  const auto slower = bench("", true, {"--baseline-history", "4", "--gate", "total", "--fail-on-regression"});
  EXPECT_EQ(slower.status, kExitRegression) << slower.out << slower.err;
  EXPECT_NE(slower.out.find("the history's last 4 benches of "), std::string::npos) << slower.out;
  EXPECT_NE(slower.out.find("regressed"), std::string::npos) << slower.out;
  // A gate that leaves out what changed passes.
  EXPECT_EQ(bench("", true, {"--baseline-history", "--gate", "find", "--fail-on-regression"}).status, 0);
  // Recorded after the gate: the history grows by this bench too.
  EXPECT_EQ(bench("gated", true, {"--baseline-history", "--gate", "total", "--fail-on-regression"}).status,
            kExitRegression);
  EXPECT_EQ(labels().back(), "gated");
}

}  // namespace
}  // namespace suite
