// The history over the store of this test program: the same cases for the SQLite and the PostgreSQL store.
#include "suite/history/history.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "suite/history/history_error.h"
#include "suite/history/history_schema.h"
#include "tests/suite/history/history_databases.h"
#include "tests/suite/history/recorded_benches.h"
#include "tests/support/fake_twins.h"

namespace suite {
namespace {

using testing::everyField;
using testing::everyFigure;
using testing::expectRecorded;

// GoogleTest builds a new fixture for each test, so each one starts from its own fresh location.
// Helpers open that location anew on each call, so a check reads what reached the store and not
// what a writer still holds in memory.
class HistoryTest : public ::testing::Test {
 protected:
  HistoryTest() : location_(testing::testDatabases().fresh(folder_.path())) {}

  History open() { return openHistory(location_, HistoryAccess::Record); }
  std::vector<std::string> labels(const HistoryQuery& query = {}) {
    std::vector<std::string> out;
    for (const auto& bench : open().read(query)) {
      out.push_back(bench.label);
    }
    return out;
  }

  // It has to stay declared before location_: members are initialized in declaration order, and
  // the constructor derives location_ from this folder's path.
  testing::FakeTwinDir folder_;  // a temporary folder of the test's own
  HistoryLocation location_;
};

// The fault of what `action` throws; a test failure when it throws nothing.
template <typename Action>
HistoryError thrownBy(Action&& action) {
  // Only HistoryError is caught here; an exception of another type passes through and fails the
  // test by itself. ADD_FAILURE does not leave the function, so a placeholder error is returned
  // after it and the caller's remaining checks still run.
  try {
    action();
  } catch (const HistoryError& error) {
    return error;
  }
  ADD_FAILURE() << "no HistoryError";
  return HistoryError(HistoryFault::Failed, "");
}

// The date has to parse, since the result is dereferenced unchecked; it is meant for the literals
// in this file.
std::chrono::sys_seconds moment(const std::string& date) {
  return *isoDateMoment(date);
}

TEST_F(HistoryTest, RecordsAndReadsBackEveryFigure) {
  BenchResult empty;
  empty.settings.instructionCounter.reset();
  BenchResult uncounted = everyFigure(2);
  // The counter setting and each run's count are cleared together, so that the result agrees with
  // itself: no counter named, no instructions in its runs.
  uncounted.settings.instructionCounter.reset();
  for (auto& run : uncounted.runs) {
    run.instructions.reset();
  }
  const struct {
    const char* what;
    BenchResult result;
  } cases[] = {
      {"every field set", everyFigure()},
      {"warm-ups only", everyFigure(0)},
      {"nothing counted", uncounted},
      {"no rows and no runs", empty},
  };
  auto history = open();
  // Starting from 0 also requires the first id to be positive.
  std::int64_t previous = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto context = everyField();
    const auto id = history.record(c.result, context, c.what);
    EXPECT_GT(id, previous);  // numbered in the order recorded
    previous = id;
    // The earlier cases' benches stay in the same history, so only the newest is asked for. It is
    // read through a second opening while the recording one is still in use.
    const auto read = open().read({.last = 1});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].id, id);
    expectRecorded(read[0], c.result, context, c.what);
  }
}

TEST_F(HistoryTest, ReadsTheBenchesAQueryAsksForInTheOrderRecorded) {
  // The labels are chosen to tell near misses apart: "v1.1" is a prefix of "v1.10", "V1.2" differs
  // from "v1.*" only in case, and "50xyoff" would match "50%_off" if the percent sign and
  // underscore were taken as SQL wildcards.
  const struct {
    const char* label;
    const char* host;
    const char* date;
  } recorded[] = {
      {"v1.0", "alpha", "2026-01-01T12:00:00+00:00"},  {"v1.1", "beta", "2026-01-02T12:00:00+00:00"},
      {"v1.10", "alpha", "2026-01-03T12:00:00+01:00"}, {"50%_off", "alpha", "2026-01-04T12:00:00-05:00"},
      {"50xyoff", "beta", "2026-01-05T12:00:00Z"},     {"V1.2", "alpha", "2026-01-06T12:00:00+00:00"},
  };
  {
    // The block ends the recording history before any query opens the location again.
    auto history = open();
    for (const auto& bench : recorded) {
      history.record(everyFigure(1), everyField(bench.date, bench.host), bench.label);
    }
  }
  using Labels = std::vector<std::string>;
  // Filters combine, and `last` counts after them: the last two of alpha are "50%_off" and "V1.2",
  // though the last two of all are "50xyoff" and "V1.2". In the combined case, alpha since 2
  // January leaves "v1.10", "50%_off" and "V1.2"; the pattern "*1*" drops "50%_off", and a limit
  // of 5 cuts nothing more.
  const struct {
    const char* what;
    HistoryQuery query;
    // The order matters as well as the content: a query with `last` still lists its benches oldest
    // first.
    Labels expected;
  } cases[] = {
      {"everything", {}, {"v1.0", "v1.1", "v1.10", "50%_off", "50xyoff", "V1.2"}},
      {"one machine", {.machine = "alpha"}, {"v1.0", "v1.10", "50%_off", "V1.2"}},
      {"a machine never seen", {.machine = "gamma"}, {}},
      // 2026-01-03T11:00Z and later: the offsets count.
      {"since a moment", {.since = moment("2026-01-03T11:00:00Z")}, {"v1.10", "50%_off", "50xyoff", "V1.2"}},
      {"since just after one", {.since = moment("2026-01-03T11:00:01Z")}, {"50%_off", "50xyoff", "V1.2"}},
      {"the last two", {.last = 2}, {"50xyoff", "V1.2"}},
      {"more than there are", {.last = 100}, {"v1.0", "v1.1", "v1.10", "50%_off", "50xyoff", "V1.2"}},
      {"the last none", {.last = 0}, {}},
      {"any text", {.labelPattern = "v1.*"}, {"v1.0", "v1.1", "v1.10"}},  // case counts: not V1.2
      {"one character", {.labelPattern = "v1.?"}, {"v1.0", "v1.1"}},
      {"the pattern's own characters", {.labelPattern = "50%_off"}, {"50%_off"}},
      {"an escaped star", {.labelPattern = "v1\\*"}, {}},
      {"a whole label", {.labelPattern = "V1.2"}, {"V1.2"}},
      {"the last of one machine", {.machine = "alpha", .last = 2}, {"50%_off", "V1.2"}},
      {"all of it together",
       {.machine = "alpha", .since = moment("2026-01-02T00:00:00Z"), .labelPattern = "*1*", .last = 5},
       {"v1.10", "V1.2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(labels(c.query), c.expected);
  }
}

TEST_F(HistoryTest, KeepsHostileLabelsAsTheyAre) {
  // Between them these hold quotes that would end an SQL literal, statement separators, wildcards
  // of several pattern languages, placeholder signs, control characters, multi-byte UTF-8 and a
  // label far longer than usual that ends in a quote.
  const std::vector<std::string> hostile = {
      "it's",
      "\"; DROP TABLE benches; --",
      "'); DELETE FROM runs; --",
      "a;b;c",
      "%_*?[]\\",
      "$1 $2 ?",
      "line\nbreak\ttab\r",
      "\xF0\x9F\x93\x88 caf\xC3\xA9",
      "",
      std::string(100000, 'x') + "'",
  };
  {
    auto history = open();
    for (const auto& label : hostile) {
      history.record(everyFigure(1), everyField(), label);
    }
  }
  // Comparing the whole list checks the bytes of each label, their number and their order at once.
  EXPECT_EQ(labels(), hostile);
  for (const auto& label : hostile) {
    SCOPED_TRACE(label.substr(0, 40));
    // Each label as a pattern, its own special characters taken as they are, finds itself alone; the long
    // one by its start, past which SQLite takes no pattern.
    constexpr std::size_t kLongest = 1000;
    std::string pattern;
    for (const char c : label.substr(0, kLongest)) {
      // Only these three characters need a backslash in a label pattern. Percent signs,
      // underscores and brackets go in bare, so the search also shows that they stand for
      // themselves: "%_*?[]\" becomes "%_\*\?[]\\".
      if (c == '*' || c == '?' || c == '\\') {
        pattern += '\\';
      }
      pattern += c;
    }
    // The long label has 100001 characters; its pattern is the first 1000 and a star. No other
    // label starts that way, so it still finds one bench.
    if (label.size() > kLongest) {
      pattern += '*';
    }
    EXPECT_EQ(labels({.labelPattern = pattern}), std::vector<std::string>{label});
  }
  // Every table is still there and whole.
  EXPECT_EQ(open().read().size(), hostile.size());
}

TEST_F(HistoryTest, RefusesALabelItCannotKeep) {
  const struct {
    // A std::string with an explicit length, because a plain C string would end at the NUL: "nul",
    // the NUL and "inside" make 3 + 1 + 6 = 10 characters.
    std::string label;
    const char* cause;
  } cases[] = {
      {std::string("nul\0inside", 10), "it holds a NUL character"},
      {"caf\xE9", "it is not UTF-8 text"},
      {"\xFF\xFE", "it is not UTF-8 text"},
      {"\xC0\xAF", "it is not UTF-8 text"},  // an overlong "/"
  };
  auto history = open();
  // One good record goes in first, so that the last check can tell a refusal that leaves the
  // history alone from one that adds or removes a bench.
  history.record(everyFigure(1), everyField(), "kept");
  for (const auto& c : cases) {
    // The same cause has to come from labelFault, asked directly, and inside the message of the
    // failed record, so the two cannot drift apart.
    EXPECT_EQ(labelFault(c.label), c.cause);
    const auto error = thrownBy([&] { history.record(everyFigure(1), everyField(), c.label); });
    EXPECT_EQ(error.fault(), HistoryFault::BadLabel);
    EXPECT_EQ(exitStatus(error.fault()), 2);
    EXPECT_NE(std::string(error.what()).find(c.cause), std::string::npos) << error.what();
  }
  EXPECT_EQ(labels(), std::vector<std::string>{"kept"});
  EXPECT_EQ(labelFault("plain"), std::nullopt);
}

TEST_F(HistoryTest, ABenchWithoutAnIsoDateIsNotRecorded) {
  auto history = open();
  // The label and figures are valid here, so the date alone causes the refusal, which is reported
  // as Failed and not as BadLabel.
  const auto error = thrownBy([&] { history.record(everyFigure(1), everyField("yesterday"), "undated"); });
  EXPECT_EQ(error.fault(), HistoryFault::Failed);
  EXPECT_EQ(std::string(error.what()), "the bench was not recorded in " + location_.name() +
                                           ": its date \"yesterday\" is no ISO 8601 date");
  EXPECT_TRUE(history.read().empty());
}

TEST_F(HistoryTest, KeepsEveryOtherTextAsValidUtf8) {
  auto result = everyFigure(1);
  // The length is given so that the text runs on past its NUL: 9 characters, the byte FF, 6
  // characters, the NUL and 9 more make 26.
  result.runs[1].error = std::string("a twin's \xFF bytes\0and a NUL", 26);
  auto context = everyField();
  context.cpuModel = "Latin-1 caf\xE9";
  open().record(result, context, "texts");
  const auto read = open().read();
  ASSERT_EQ(read.size(), 1u);
  // The stray byte FF is expected back as the Latin-1 character U+00FF, in UTF-8 C3 BF, and the
  // NUL as the replacement character U+FFFD, EF BF BD. The literal is split after BD because the
  // "a" of "and" would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(read[0].result.runs[1].error,
            "a twin's \xC3\xBF bytes\xEF\xBF\xBD"
            "and a NUL");
  EXPECT_EQ(read[0].context.cpuModel, "Latin-1 caf\xC3\xA9");
}

// A bench as the first version of the schema held it, written in that version's own SQL.
void writeFirstVersionBench(HistoryStore& store) {
  // The returned row holds just the new id and is passed on whole as the parameters of the next
  // statements, where it is $1. The date_utc value is the date in seconds since 1970: 1767312000
  // for 2 January 2026 plus 11045 for 03:04:05.
  const auto bench = store.rows(
      "INSERT INTO benches (label, date, date_utc, host_name, cpu_model, logical_cpus, cpu_mhz,"
      " scaling_governor, load_average_1, load_average_5, load_average_15, kernel, operating_system,"
      " vantrel_version, compiler, build_type, sanitized, ld_preload, warnings, runs, warmup, timeout_ms,"
      " twin_dir, seed, target_precision, min_runs, pinned_cpus, significance, allocators,"
      " allocator_libraries, rounds, reached_precision, interrupted_by) VALUES ('old', "
      "'2026-01-02T03:04:05+00:00',"
      " 1767323045, 'old-host', 'Old CPU', 4, 2000.5, '', 0.5, 0.25, 0.125, 'Linux 5.10', 'Debian 11', "
      "'0.0.9',"
      " 'g++ 10', 'Release', 0, '', '[\"a warning\"]', 1, 0, 60000, 'libexec/vantrel', 7, NULL, 5, '[]', "
      "0.05,"
      " '[\"system\"]', '{}', 1, 0, 0) RETURNING id")[0];
  store.rows(
      "INSERT INTO bench_rows (bench_id, position, name, allocator, edition, family, design, report_format,"
      " create_button, bench_button, list_box, construction_function, find_function, destruction_function,"
      " entries_per_run, program, arguments, environment, microbenchmark, edition_file, added) VALUES ($1, 0,"
      " 'merrow-oop', 'system', 'merrow-oop', 'merrow', 'oop', 'hours-milliseconds', 'bCreateTree',"
      " 'bBenchCreate', 'ListBox1', '', '', '', 1000000, '', '[]', '[]', '', '', 0)",
      bench);
  // Row position 0 ties the run to the single bench row inserted above.
  const auto run = store.rows(
      "INSERT INTO runs (bench_id, row_position, round, warmup, error, exit_code, start_s, wall_s, cpu_s, "
      "user_s,"
      " system_s, peak_rss_kib, pinned_busy_s, pinned_span_s) VALUES ($1, 0, 0, 0, NULL, 0, 0.5, 1.25, 1.0,"
      " 0.75, 0.25, 1000, NULL, 0) RETURNING id",
      bench)[0];
  // One parameter serves all four phases, as each tuple names $1 again.
  store.rows(
      "INSERT INTO run_phases (run_id, phase, report_ms) VALUES ($1, 'total', 1100), ($1, 'construction', "
      "600),"
      " ($1, 'find', 300), ($1, 'destruction', 200)",
      run);
}

TEST_F(HistoryTest, MigratesAHistoryOfTheFirstVersion) {
  {
    const auto store = testing::openStore(location_);
    // Migrating only as far as version 1 gives the tables the old bench was written for; the block
    // then closes this store, and the next opening has to do the rest.
    migrateHistory(*store, 1);
    EXPECT_EQ(historySchemaVersion(*store), 1);
    writeFirstVersionBench(*store);
  }
  auto history = open();
  EXPECT_EQ(historySchemaVersion(history.store()), kHistorySchemaVersion);

  // The expected bench is written out by hand from the SQL values above, so a change to one needs
  // the same change to the other. The 60000 ms timeout, for example, is the one minute here.
  BenchResult old;
  old.settings.rows = {benchRow({"merrow-oop", "merrow", "oop", ReportFormat::HoursMillis})};
  old.settings.runs = 1;
  old.settings.warmup = 0;
  old.settings.timeout = std::chrono::minutes(1);
  old.settings.twinDir = "libexec/vantrel";
  old.settings.seed = 7;
  RunRecord run;
  run.exitCode = 0;
  run.startSeconds = 0.5;
  // The order here is total, construction, destruction, find, unlike the insert above, which names
  // find before destruction: 200 is the destruction and 300 the find.
  run.phases = {1100, 600, 200, 300};
  run.wallSeconds = 1.25;
  run.cpuSeconds = 1.0;
  run.userSeconds = 0.75;
  run.systemSeconds = 0.25;
  run.peakResidentKiB = 1000;
  old.runs = {run};
  old.rounds = 1;
  MachineContext oldContext;
  oldContext.date = "2026-01-02T03:04:05+00:00";
  oldContext.hostName = "old-host";
  oldContext.cpuModel = "Old CPU";
  oldContext.logicalCpus = 4;
  oldContext.cpuMhz = 2000.5;
  oldContext.loadAverage = {0.5, 0.25, 0.125};
  oldContext.kernel = "Linux 5.10";
  oldContext.operatingSystem = "Debian 11";
  oldContext.vantrelVersion = "0.0.9";
  oldContext.compiler = "g++ 10";
  oldContext.buildType = "Release";
  oldContext.warnings = {"a warning"};

  // What version 2 added is there for new benches beside the old one.
  const auto counted = everyFigure();
  history.record(counted, everyField(), "new");
  const auto read = open().read();
  ASSERT_EQ(read.size(), 2u);
  expectRecorded(read[0], old, oldContext, "old");
  expectRecorded(read[1], counted, everyField(), "new");
  // Opened again, it is not migrated twice.
  EXPECT_EQ(open().read().size(), 2u);
}

TEST_F(HistoryTest, RefusesAHistoryOfANewerSchema) {
  open().record(everyFigure(1), everyField(), "kept");
  // The number has to stay above kHistorySchemaVersion for the history to count as newer. When
  // that constant reaches 4, raise this one together with the expected message and the check at
  // the end.
  testing::openStore(location_)->execute("UPDATE history_schema SET version = 4");
  // Reading is refused just as recording is.
  for (const auto access : {HistoryAccess::Record, HistoryAccess::Read}) {
    const auto error = thrownBy([&] { openHistory(location_, access); });
    EXPECT_EQ(error.fault(), HistoryFault::NewerSchema);
    EXPECT_EQ(exitStatus(error.fault()), kExitHistoryNewerSchema);
    EXPECT_EQ(std::string(error.what()),
              location_.name() + " is a history of schema version 4, newer than this vantrel knows (" +
                  std::to_string(kHistorySchemaVersion) + "): use a newer vantrel");
  }
  // Untouched: still version 4, with its bench.
  const auto store = testing::openStore(location_);
  // Read through the bare store, since openHistory refuses this history.
  EXPECT_EQ(store->rows("SELECT version FROM history_schema")[0][0], SqlValue(std::int64_t{4}));
  EXPECT_EQ(store->rows("SELECT label FROM benches")[0][0], SqlValue(std::string("kept")));
}

TEST_F(HistoryTest, RefusesADatabaseThatHoldsOtherTables) {
  testing::openStore(location_)->execute("CREATE TABLE notes (text TEXT)");
  const auto error = thrownBy([&] { open(); });
  EXPECT_EQ(error.fault(), HistoryFault::Corrupt);
  EXPECT_EQ(exitStatus(error.fault()), kExitHistoryCorrupt);
  EXPECT_EQ(std::string(error.what()), location_.name() + " is not a vantrel history: it holds other tables");
  // The foreign table is still the only one, so the refusal came before any history table was
  // made.
  EXPECT_EQ(testing::openStore(location_)->tables(), std::vector<std::string>{"notes"});
}

TEST_F(HistoryTest, TwoWritersAtOnceBothLand) {
  constexpr int kEach = 4;
  // Both wait for the word, then make the new database's tables and record at once.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  // The prefix is copied into the returned function, which outlives this call's parameter.
  const auto writer = [&](const std::string& prefix) {
    return [this, prefix, &go](int toParent) {
      // The child gives up its copy of the write end; otherwise its own open end would keep the
      // read below from ever seeing the end of the pipe if the parent went away without writing.
      close(go[1]);
      testing::tell(toParent, "ready");
      char word = 0;
      // Each child takes one byte, and the parent writes two, one for each. Any other outcome ends
      // the child with status 1, which the parent's wait reports.
      if (read(go[0], &word, 1) != 1) {
        return 1;
      }
      auto history = open();
      for (int i = 0; i < kEach; ++i) {
        history.record(everyFigure(2), everyField(), prefix + std::to_string(i));
      }
      return 0;
    };
  };
  testing::ForkedChild first(writer("a")), second(writer("b"));
  close(go[0]);
  // Both lines are awaited before the word is given, so neither writer gets a head start while the
  // other is still being forked.
  ASSERT_EQ(first.readLine(), "ready");
  ASSERT_EQ(second.readLine(), "ready");
  ASSERT_EQ(write(go[1], "go", 2), 2);
  close(go[1]);
  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(second.wait(), 0);
  const auto read = open().read();
  // The two writers may interleave in any order, so labels are compared without order; a multiset
  // still shows a label recorded twice.
  std::multiset<std::string> found;
  std::set<std::int64_t> ids;
  for (const auto& bench : read) {
    found.insert(bench.label);
    ids.insert(bench.id);
    EXPECT_EQ(bench.result.runs.size(), everyFigure(2).runs.size()) << bench.label;
  }
  EXPECT_EQ(found, (std::multiset<std::string>{"a0", "a1", "a2", "a3", "b0", "b1", "b2", "b3"}));
  // Equal sizes mean that no two benches share an id.
  EXPECT_EQ(ids.size(), read.size());
}

// Where a record stops: after its first statement (the bench itself), amid its runs, or at its commit.
constexpr std::size_t kStops[] = {1, 8, 0};

TEST_F(HistoryTest, AWriterKilledMidRecordLeavesNothingHalfWritten) {
  const auto first = everyFigure();
  open().record(first, everyField(), "before");
  for (const auto stop : kStops) {
    SCOPED_TRACE("stopped at statement " + std::to_string(stop));
    testing::ForkedChild child([&](int toParent) {
      History history(std::make_unique<testing::InterceptingStore>(testing::openStore(location_), stop, [&] {
        // The child reports from inside the record and then sleeps there, its transaction still
        // open. The loop is needed because pause returns after a handled signal.
        testing::tell(toParent, "stopped");
        while (true) {
          pause();
        }
      }));
      history.record(everyFigure(), everyField(), "half");
      return 0;
    });
    ASSERT_EQ(child.readLine(), "stopped");
    // While it waits inside its transaction, others see none of it.
    EXPECT_EQ(labels(), std::vector<std::string>{"before"});
    child.kill();
    // SIGKILL cannot be caught, so no cleanup code of the child runs and the database itself has
    // to discard the unfinished transaction. The status follows the shell's convention: 128 + 9 =
    // 137.
    EXPECT_EQ(child.wait(), 128 + SIGKILL);
    const auto read = open().read();
    ASSERT_EQ(read.size(), 1u);
    expectRecorded(read[0], first, everyField(), "before");
  }
  // And the history takes the next record as ever.
  open().record(first, everyField(), "after");
  EXPECT_EQ(labels(), (std::vector<std::string>{"before", "after"}));
}

TEST_F(HistoryTest, ARecordThatFailsOnTheWayLeavesTheHistoryAsItWas) {
  open().record(everyFigure(), everyField(), "before");
  for (const auto stop : kStops) {
    SCOPED_TRACE("failed at statement " + std::to_string(stop));
    // The same stops as in the killed writer, but here the process lives on and the exception
    // passes through record, which has to undo its work itself.
    History history(std::make_unique<testing::InterceptingStore>(testing::openStore(location_), stop, [] {
      throw HistoryError(HistoryFault::Failed, "database or disk is full");
    }));
    const auto error = thrownBy([&] { history.record(everyFigure(), everyField(), "failed"); });
    EXPECT_EQ(error.fault(), HistoryFault::Failed);
    EXPECT_EQ(exitStatus(error.fault()), kExitHistoryFailed);
    EXPECT_EQ(std::string(error.what()),
              "the bench was not recorded, and the history is as it was: database or disk is full");
    // Checked through a new opening while the failed history is still alive, so a transaction left
    // open there would not go unnoticed by the read that follows on it.
    EXPECT_EQ(labels(), std::vector<std::string>{"before"});
    // The same connection records again, its failed transaction gone.
    EXPECT_EQ(history.read().size(), 1u);
  }
}

}  // namespace
}  // namespace suite
