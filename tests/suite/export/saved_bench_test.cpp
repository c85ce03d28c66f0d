/*
 * Reads benches back from their JSON export and checks that nothing kept is lost, that older
 * schema versions are filled in and that anything else is refused with one exact message. Most
 * tests take a valid export, from exported or fullBench, change single fields of the document and
 * pass it to readSavedBench, which gives either a SavedBench or the text of a failure. The
 * readSavedBenchFile tests cover what comes before that: opening the path or standard input, the
 * limit on size, the parsing and the depth of nesting. The last test checks the figures that
 * comparedBench draws from such a bench.
 */
#include "suite/export/saved_bench.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "suite/export/bench_json.h"
#include "suite/output/summary_text.h"
#include "suite/run/interference.h"
#include "suite/run/metrics.h"
#include "tests/support/fake_twins.h"

namespace suite {
namespace {

using nlohmann::json;

// A small export of one run of one edition, as the bench writes it.
json exported() {
  // Kept small and valid, as the cases below each break one field of it and expect to hear of that
  // field alone.
  BenchResult result;
  result.settings.rows = {benchRow(Edition{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds})};
  result.settings.runs = 1;
  result.rounds = 1;
  RunRecord run;
  // Total, construction, destruction and find, in this order: 100 + 50 + 150 = 300 ms.
  run.phases = {300, 100, 50, 150};
  run.wallSeconds = 0.35;
  run.peakResidentKiB = 13000;
  run.exitCode = 0;
  result.runs.push_back(run);
  MachineContext context;
  context.date = "2026-12-24T12:00:00+01:00";
  return benchJson(result, context);
}

// A valid export with the value at the JSON pointer replaced. Each call starts from a fresh
// export, so the cases do not affect one another.
json with(const char* pointer, json value) {
  auto out = exported();
  out[json::json_pointer(pointer)] = std::move(value);
  return out;
}

// Works on its own copy of the file. The last part of the pointer has to name a member of an
// object, as erasing by key fails on an array; the parts before it may step through arrays, as in
// "/runs/0/allocator". For "/repeated_runs" the parent is the whole document.
json without(json file, const char* pointer) {
  const json::json_pointer at(pointer);
  file[at.parent_pointer()].erase(at.back());
  return file;
}

// Every field the export keeps set to something other than its default: two allocators, counted
// instructions, a warm-up, a failed run, a target precision and pinned processors.
SavedBench fullBench() {
  SavedBench saved;
  auto& settings = saved.result.settings;
  settings.allocators = {Allocator::System, Allocator::Jemalloc};
  Edition mine{"mine", "arena", "flat", ReportFormat::Plain};
  mine.added = true;
  mine.benchEntries = 123456;
  // The last two rows are equal on purpose, so that the second needs the label "mine#2". Tests
  // refer to these rows by index.
  settings.rows = {benchRow({"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds}),
                   benchRow({"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds}, Allocator::Jemalloc),
                   benchRow(mine), benchRow(mine)};
  settings.runs = 7;
  settings.warmup = 2;
  settings.minRuns = 3;
  settings.targetPrecision = 0.025;
  // Not a whole number of seconds, so a timeout rounded to seconds would show.
  settings.timeout = std::chrono::milliseconds(12345);
  // The largest 64-bit unsigned number: read through a double or a signed integer it would come
  // back changed.
  settings.seed = 18446744073709551615u;
  settings.cpus = {2, 5};
  settings.instructionCounter = "valgrind";
  settings.targetMetrics = {Metric::Construction, Metric::Cpu};
  settings.repeatInterfered = 3;
  saved.result.rounds = 2;
  saved.result.reachedPrecision = true;
  // The first pass is the warm-up, and the two after it are measured rounds 0 and 1. That makes
  // twelve runs, four to a pass, with the measured ones from index 4 on.
  for (std::size_t round = 0; round < 3; ++round) {
    for (std::size_t row = 0; row < settings.rows.size(); ++row) {
      RunRecord run;
      run.row = row;
      run.round = round == 0 ? 0 : round - 1;
      run.warmup = round == 0;
      // Successful runs get codes other than 0 too: whether a run failed is told by its error, not
      // by its exit code.
      run.exitCode = static_cast<int>(row);
      // The times in seconds here are sums of powers of two, which a double holds exactly, so the
      // checks for equality do not hang on rounding. The 4 is the number of rows.
      run.startSeconds = 1.25 * static_cast<double>(round * 4 + row);
      run.phases = {1000 + row, 600 + round, 100, 300};
      run.wallSeconds = 1.0625 + static_cast<double>(row) / 64;
      run.cpuSeconds = 1.03125;
      run.userSeconds = 0.875;
      run.systemSeconds = 0.15625;
      run.peakResidentKiB = 20480 + static_cast<long>(row);
      run.instructions = InstructionCounts{8000000 + row, 7000000, 4000001, 6500000, 20, 10};
      // The added edition's first row's twin writes a trace with its counters; the others' runs are their
      // reports'.
      if (row == 2) {
        // Counters in nanoseconds: the off-processor time grows by a single one with each pass,
        // which a conversion to coarser units would lose.
        PhaseUsages usage;
        usage.construction = {.cpuNs = 590000000,
                              .offCpuNs = 10000000 + static_cast<std::int64_t>(round),
                              .faults = 7,
                              .involuntarySwitches = 2};
        usage.total = {.cpuNs = 990000000, .offCpuNs = 10000001, .faults = 9, .involuntarySwitches = 3};
        run.measured = MeasuredPhases{
            {1000.125, 600.0625 + static_cast<double>(round), 100.5, 299.5}, 1e-6, true, usage};
      }
      saved.result.runs.push_back(run);
    }
  }
  // That row's first measured run was interfered with, and ran again.
  saved.result.repeated.push_back(saved.result.runs[settings.rows.size() + 2]);
  // The second measured run of the last row. Killed by a signal, it has neither an exit code nor
  // instruction counts, and the quotes in its error have to survive being escaped in JSON.
  auto& failed = saved.result.runs.back();
  failed.error = "killed by signal 11 (Segmentation fault), \"quoted\"";
  failed.exitCode.reset();
  failed.instructions.reset();
  auto& context = saved.context;
  // The values are matched to the fields by position, so a field put in between or moved shifts
  // all those after it.
  context = {"2026-12-24T12:00:00+01:00",
             "host",
             "Some CPU",
             8,
             2400.5,
             "performance",
             {0.5, 0.25, 0.125},
             "Linux 6.1.0 x86_64",
             "Debian GNU/Linux 12 (bookworm)",
             "0.1.0",
             "g++ 12.2.0",
             "Release",
             true,
             "/usr/lib/libjemalloc.so.2",
             {"the load average is high", "a second"}};
  return saved;
}

TEST(ReadSavedBench, ReadsBackEveryFieldItKeeps) {
  const auto saved = fullBench();
  const auto file = benchJson(saved.result, saved.context);
  const auto read = readSavedBench(file, "x.json");
  // The text after << is evaluated only when the assertion fails, so std::get is not asked for the
  // failure of a bench that was read.
  ASSERT_TRUE(std::holds_alternative<SavedBench>(read)) << std::get<std::string>(read);
  const auto& again = std::get<SavedBench>(read);
  EXPECT_EQ(again.name, "x.json");
  // Everything the export holds, the summaries and ratios made again from the runs read back.
  EXPECT_EQ(benchJson(again.result, again.context), file);
  // Two equal exports cannot show a field that the export itself leaves out, so some fields are
  // checked directly as well.
  EXPECT_EQ(again.result.settings.label(3), "mine#2");
  EXPECT_EQ(again.result.settings.rows[1].name, "ostra-oop+jemalloc");
  EXPECT_TRUE(again.result.settings.rows[2].edition.added);
  EXPECT_EQ(again.result.settings.rows[2].edition.benchEntries, 123456u);
  EXPECT_EQ(again.result.settings.timeout, std::chrono::milliseconds(12345));
  EXPECT_TRUE(again.result.settings.countsInstructions());
  EXPECT_EQ(again.result.runs.back().error, saved.result.runs.back().error);
  EXPECT_EQ(again.context.loadAverage, saved.context.loadAverage);
}

TEST(ReadSavedBench, AnOlderVersionMayLackWhatWasAddedSince) {
  auto older = exported();
  for (const char* added :
       {"/context/settings/allocators", "/context/settings/count", "/context/settings/interval",
        "/results/0/allocator", "/results/0/added", "/runs/0/allocator"}) {
    // The names are removed one after the other from the same document, which ends up without any
    // of them.
    older = without(older, added);
  }
  // The file still claims the current version here, which excuses no missing field. Only the older
  // version number below lets the same document through.
  const auto refused = readSavedBench(older, "x.json");
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_EQ(std::get<std::string>(refused),
            "x.json is not a vantrel bench export: it has no \"context.settings.allocators\"");
  older["schema_version"] = 2;
  const auto read = readSavedBench(older, "x.json");
  ASSERT_TRUE(std::holds_alternative<SavedBench>(read)) << std::get<std::string>(read);
  const auto& settings = std::get<SavedBench>(read).result.settings;
  // What the older file could not say is filled in: the system's allocator for the bench and its
  // row, and no counting of instructions.
  EXPECT_EQ(settings.allocators, std::vector{Allocator::System});
  EXPECT_EQ(settings.rows.at(0).allocator, Allocator::System);
  EXPECT_FALSE(settings.countsInstructions());
}

// A bench of version 3 has no measured phases, no counters and no repeats: its runs are its reports', in
// whole milliseconds, and `report` says so.
TEST(ReadSavedBench, AVersionThreeExportIsItsReportsFigures) {
  auto older = benchJson(fullBench().result, fullBench().context);
  for (const char* added :
       {"/context/settings/target_metrics", "/context/settings/repeat_interfered", "/repeated_runs"}) {
    // Lists and settings of the bench go here, and the fields inside each run in the loop below.
    older = without(older, added);
  }
  for (auto& run : older["runs"]) {
    for (const char* added : {"measured_ms", "step_ms", "traced", "cpu_ns", "off_cpu_ns", "faults",
                              "involuntary_switches", "interference"}) {
      // Erasing a key that an object lacks does nothing, so one list serves traced and untraced
      // runs alike.
      run.erase(added);
    }
  }
  // Only the start of the message is compared, since several fields are missing and any of them
  // might be named first.
  const auto refused = readSavedBench(older, "x.json");
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_TRUE(std::get<std::string>(refused).starts_with("x.json is not a vantrel bench export: it has no"))
      << std::get<std::string>(refused);
  older["schema_version"] = 3;
  const auto read = readSavedBench(older, "x.json");
  ASSERT_TRUE(std::holds_alternative<SavedBench>(read)) << std::get<std::string>(read);
  const auto& result = std::get<SavedBench>(read).result;
  EXPECT_TRUE(result.settings.targetMetrics.empty());
  EXPECT_EQ(result.settings.repeatInterfered, 0u);
  EXPECT_TRUE(result.repeated.empty());
  // That includes the third row's runs, which were written with traced phases: without those
  // fields they fall back on their reports.
  for (const auto& run : result.runs) {
    EXPECT_TRUE(run.wholeMillis());
    EXPECT_FALSE(interference(run));
  }
  // Row 0's warm-up, whose report gives 600 ms of construction.
  EXPECT_DOUBLE_EQ(value(result.runs[0], Metric::Construction), 600);
  EXPECT_NE(benchSummary(result).find("Millisecond resolution"), std::string::npos);
  // Compared, its phases count in steps of a millisecond.
  const auto compared = comparedBench(result, std::get<SavedBench>(read).context, "x.json");
  EXPECT_DOUBLE_EQ(compared.rows.at(0).resolution.at("construction"), 1);
}

TEST(ReadSavedBench, TakesTheExpectedTypesOrNamesTheField) {
  // Each case breaks one field and expects the message to name its full path. The numbers sit
  // where a careless conversion would let them pass: 4294967298 cut to 32 bits is 2, a known
  // version, and 4294967296 would become processor 0. The kind of number counts as well as its
  // value, so a version of 3.0 is refused although 3 is known.
  const struct {
    const char* name;
    // The braces in the cases make JSON values: {0.5} is an array of one number, while {{"date",
    // 5}} is an object, because its one element is a pair that begins with a text.
    json file;
    std::string cause;  // the failure, after "x.json "
  } cases[] = {
      {"context a number", with("/context", 5),
       "is not a vantrel bench export: its \"context\" is not an object"},
      {"date a number", with("/context", {{"date", 5}}),
       "is not a vantrel bench export: its \"context.date\" is not a text"},
      {"schema version wrapping onto 2", with("/schema_version", 4294967298u),
       "is of schema version 4294967298, which this vantrel does not know"},
      {"schema version negative", with("/schema_version", -2),
       "is of schema version -2, which this vantrel does not know"},
      {"schema version a fraction", with("/schema_version", 2.5),
       "is not a vantrel bench export: its \"schema_version\" is 2.5, which is not a whole number"},
      {"schema version a whole fraction", with("/schema_version", 3.0),
       "is not a vantrel bench export: its \"schema_version\" is 3.0, which is not a whole number"},
      {"a row that is no object", with("/results/0", "ostra-oop"),
       "is not a vantrel bench export: its \"results[0]\" is not an object"},
      {"a command that is no text", with("/runs/0/command", 7),
       "is not a vantrel bench export: its \"runs[0].command\" is not a text"},
      {"a run of no row", with("/runs/0/command", "ostra-plain"),
       "is not a vantrel bench export: its \"runs[0].command\" is \"ostra-plain\", which is no row of the "
       "results"},
      {"a report missing", with("/runs/0/report_ms", nullptr),
       "is not a vantrel bench export: its \"runs[0].report_ms\" is not an object"},
      {"a list that is no array", with("/context/settings/pinned_cpus", 0.35),
       "is not a vantrel bench export: its \"context.settings.pinned_cpus\" is not an array"},
      {"a time that is a text", with("/runs/0/wall_s", "0.35"),
       "is not a vantrel bench export: its \"runs[0].wall_s\" is not a number"},
      {"a negative time", with("/runs/0/wall_s", -1),
       "is not a vantrel bench export: its \"runs[0].wall_s\" is -1, which is no time or size measured"},
      {"a negative phase", with("/runs/0/report_ms/construction", -24),
       "is not a vantrel bench export: its \"runs[0].report_ms.construction\" is -24, which is no time or "
       "size "
       "measured"},
      {"a phase of a fraction of a millisecond", with("/runs/0/report_ms/find", 0.5),
       "is not a vantrel bench export: its \"runs[0].report_ms.find\" is 0.5, which is not a whole number"},
      {"a time beyond any clock", with("/runs/0/wall_s", 1e308),
       "is not a vantrel bench export: its \"runs[0].wall_s\" is 1e+308, which is no time or size measured"},
      {"a negative peak", with("/runs/0/peak_rss_kib", -1),
       "is not a vantrel bench export: its \"runs[0].peak_rss_kib\" is -1, which is no time or size "
       "measured"},
      {"a peak beyond any memory", with("/runs/0/peak_rss_kib", 1e30),
       "is not a vantrel bench export: its \"runs[0].peak_rss_kib\" is 1e+30, which is no time or size "
       "measured"},
      {"a run numbered 0", with("/runs/0/run", 0),
       "is not a vantrel bench export: its \"runs[0].run\" is 0, which is no run's number (they count from "
       "1)"},
      {"an allocator unknown", with("/results/0/allocator", "tcmalloc"),
       "is not a vantrel bench export: its \"results[0].allocator\" is \"tcmalloc\", which is no allocator "
       "this vantrel knows"},
      {"a count of something else", with("/context/settings/count", "cycles"),
       "is not a vantrel bench export: its \"context.settings.count\" is \"cycles\", which is not "
       "\"instructions\" or null"},
      {"a processor past 32 bits", with("/context/settings/pinned_cpus", {4294967296u}),
       "is not a vantrel bench export: its \"context.settings.pinned_cpus[0]\" is 4294967296, which is out "
       "of "
       "range"},
      {"load averages too few", with("/context/machine/load_average", {0.5}),
       "is not a vantrel bench export: its \"context.machine.load_average\" is not an array of 3"},
      {"a field missing", without(exported(), "/context/build/compiler"),
       "is not a vantrel bench export: it has no \"context.build.compiler\""},
  };
  for (const auto& c : cases) {
    const auto read = readSavedBench(c.file, "x.json");
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.name;
    EXPECT_EQ(std::get<std::string>(read), "x.json " + c.cause) << c.name;
  }
  // The unchanged export is read, so each refusal above comes from its one change.
  const auto read = readSavedBench(exported(), "x.json");
  ASSERT_TRUE(std::holds_alternative<SavedBench>(read)) << std::get<std::string>(read);
  const auto& saved = std::get<SavedBench>(read);
  EXPECT_EQ(saved.context.date, "2026-12-24T12:00:00+01:00");
  const auto record = comparedBench(saved.result, saved.context, saved.name);
  EXPECT_EQ(record.date, "2026-12-24T12:00:00+01:00");
  // The export holds wall times in seconds, the comparison in milliseconds: 0.35 s becomes 350.
  EXPECT_DOUBLE_EQ(record.rows.at(0).samples.at("wall").at(0), 350);
}

// A file made by other hands than the bench's may hold texts that act on a terminal: the row's names and a
// run's error are read fit to print, as the bench made them.
TEST(ReadSavedBench, ItsTextsAreReadFitToPrint) {
  auto file = exported();
  // The command changes alike in the result and in its run, because a run whose command matches no
  // row is refused.
  file["results"][0]["edition"] = "ostra-oop\x1b]0;owned\x07";
  file["results"][0]["command"] = "ostra-oop\x1b]0;owned\x07";
  file["runs"][0]["command"] = "ostra-oop\x1b]0;owned\x07";
  file["runs"][0]["ok"] = false;
  file["runs"][0]["error"] = "boom\x1b[2J\nsecond line";
  const auto read = readSavedBench(file, "x.json");
  ASSERT_TRUE(std::holds_alternative<SavedBench>(read)) << std::get<std::string>(read);
  const auto& result = std::get<SavedBench>(read).result;
  // Each control byte comes back as four visible characters, such as \x1B, and the rest of the
  // text stays as it was.
  EXPECT_EQ(result.settings.label(0), "ostra-oop\\x1B]0;owned\\x07");
  ASSERT_TRUE(result.runs.at(0).error);
  // The newline is written out as well, which keeps an error on one line.
  EXPECT_EQ(*result.runs.at(0).error, "boom\\x1B[2J\\x0Asecond line");
}

TEST(ReadSavedBench, RefusesWhatIsNotAnExport) {
  // The version is looked at before the rest: the second case lacks a context too, yet is refused
  // for its version 9. The last case gives only the start of its message and leaves open which
  // missing field is named.
  const struct {
    json exported;
    const char* cause;
  } cases[] = {
      {json::array(), "x.json is not a vantrel bench export: it has no schema_version"},
      {json{{"schema_version", 9}, {"results", json::array()}},
       "x.json is of schema version 9, which this vantrel does not know"},
      {json{{"schema_version", 2}}, "x.json is not a vantrel bench export: it has no \"context\""},
      {json{{"schema_version", 2}, {"results", json::array({json{{"command", "a"}}})}},
       "x.json is not a vantrel bench export: "},
  };
  for (const auto& c : cases) {
    const auto read = readSavedBench(c.exported, "x.json");
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.exported.dump();
    EXPECT_TRUE(std::get<std::string>(read).starts_with(c.cause)) << std::get<std::string>(read);
  }
  testing::FakeTwinDir dir;
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before it is read.
  std::ofstream(dir.path() / "bad.json") << "{ not json";
  // Stands for standard input, which a path other than "-" does not use.
  std::istringstream none;
  const auto notJson = readSavedBenchFile((dir.path() / "bad.json").string(), none);
  EXPECT_EQ(std::get<std::string>(notJson), (dir.path() / "bad.json").string() + " is not JSON");
  const auto missing = readSavedBenchFile((dir.path() / "none.json").string(), none);
  EXPECT_EQ(std::get<std::string>(missing),
            "cannot read " + (dir.path() / "none.json").string() + ": No such file or directory");
}

TEST(ReadSavedBenchFile, ReadsStandardInputForADash) {
  std::istringstream in(exported().dump());
  const auto read = readSavedBenchFile("-", in);
  ASSERT_TRUE(std::holds_alternative<SavedBench>(read)) << std::get<std::string>(read);
  // With no file name to show, "standard input" serves as the bench's name as well as in the
  // messages.
  EXPECT_EQ(std::get<SavedBench>(read).name, "standard input");
  std::istringstream broken("{");
  EXPECT_EQ(std::get<std::string>(readSavedBenchFile("-", broken)), "standard input is not JSON");
}

// What a name may stand for besides a file: each refused in one line, at once, and without end read only
// as far as the limit.
TEST(ReadSavedBenchFile, OnlyARegularFileOfABoundedSizeIsRead) {
  testing::FakeTwinDir dir;
  const auto fifo = dir.path() / "runs.fifo";
  // Opening a FIFO for reading normally waits until something opens it for writing. Nothing does
  // here, so a reader that opened it that way before checking its kind would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto large = dir.path() / "large.json";
  // Spaces before a JSON value are allowed, so this file is valid and only its size, over 2000
  // bytes against a limit of 1024, can have it refused.
  std::ofstream(large) << std::string(2000, ' ') << exported().dump();
  const struct {
    std::string path;
    std::string cause;
  } cases[] = {
      {dir.path().string(), "cannot read " + dir.path().string() + ": it is a folder"},
      {fifo.string(), "cannot read " + fifo.string() + ": it is not a regular file"},
      {"/dev/zero", "cannot read /dev/zero: it is not a regular file"},
      {"/dev/urandom", "cannot read /dev/urandom: it is not a regular file"},
      {large.string(), "cannot read " + large.string() + ": it is larger than 1 KiB"},
  };
  std::istringstream none;
  for (const auto& c : cases) {
    // The small limit is passed in for the test; the calls without a third argument use the
    // default.
    const auto read = readSavedBenchFile(c.path, none, 1024);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.path;
    EXPECT_EQ(std::get<std::string>(read), c.cause);
  }
  // Standard input may be a device without end too.
  std::istringstream endless(std::string(5000, '\0'));
  // 5000 bytes are enough to stand for an endless input, as reading has to stop past 1024. The
  // message must name the size and not the JSON, which these bytes are not either.
  EXPECT_EQ(std::get<std::string>(readSavedBenchFile("-", endless, 1024)),
            "cannot read standard input: it is larger than 1024 bytes");
  // The same kind of input within its limit is read, here with 1 MiB allowed.
  std::istringstream whole(exported().dump());
  EXPECT_TRUE(std::holds_alternative<SavedBench>(readSavedBenchFile("-", whole, 1 << 20)));
}

TEST(ReadSavedBenchFile, RefusesAFileNestedDeeperThanAnExport) {
  testing::FakeTwinDir dir;
  const auto path = (dir.path() / "deep.json").string();
  std::istringstream none;
  // The object around them adds a level, so 17 brackets nest 18 deep. At the larger depths, code
  // that calls itself once per level could run out of stack, so the depth has to be refused before
  // any such code sees the value.
  for (const std::size_t depth : {17u, 100000u, 1000000u}) {
    {
      // The block closes the stream before the file is read; otherwise part of the text might
      // still be in its buffer.
      std::ofstream out(path);
      // The brackets are balanced and the text is valid JSON, so the depth alone is at fault.
      out << R"({"schema_version":2,"results":[],"context":)" << std::string(depth, '[')
          << std::string(depth, ']') << "}";
    }
    const auto read = readSavedBenchFile(path, none);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << depth;
    EXPECT_EQ(std::get<std::string>(read), path + " nests deeper than 16 levels") << depth;
  }
  // Opening the path again empties it first. A real export in the same place is read, so its own
  // nesting stays within the limit.
  std::ofstream(path) << exported().dump();
  EXPECT_TRUE(std::holds_alternative<SavedBench>(readSavedBenchFile(path, none)));
}

// A comparison reads a bench in memory as it would read its export: the figures of the measured
// successful runs, and the instructions in millions where they were counted.
TEST(ComparedBench, TheFiguresOfEachRowAndItsMachine) {
  const auto saved = fullBench();
  const auto record = comparedBench(saved.result, saved.context, "this bench");
  EXPECT_EQ(record.name, "this bench");
  EXPECT_EQ(record.date, saved.context.date);
  EXPECT_TRUE(record.countsInstructions);
  EXPECT_EQ(record.context["machine"]["cpu_model"], "Some CPU");
  EXPECT_EQ(record.context["settings"]["pinned_cpus"], json({2, 5}));
  ASSERT_EQ(record.rows.size(), 4u);
  EXPECT_EQ(record.rows[3].command, "mine#2");
  // The passes of fullBench give 600 + round: the warm-up's 600 is left out, and the measured runs
  // give 601 and 602.
  EXPECT_EQ(record.rows[0].samples.at("construction"), (std::vector<double>{601, 602}));
  EXPECT_EQ(record.rows[0].samples.at("construction_instructions"), (std::vector<double>{8, 8}));
  // The last row's second measured run failed.
  EXPECT_EQ(record.rows[3].samples.at("wall").size(), 1u);
  // 7000000 instructions, in millions.
  EXPECT_EQ(record.rows[3].samples.at("find_instructions"), std::vector<double>{7});
  // The peak is recorded in KiB and compared in MiB; row 1 has 20480 + 1 KiB.
  EXPECT_DOUBLE_EQ(record.rows[1].samples.at("peak_rss").at(0), 20481.0 / 1024);
  // The traced row's phases count in nanoseconds, the others' in their reports' milliseconds.
  EXPECT_DOUBLE_EQ(record.rows[2].resolution.at("construction"), 1e-6);
  // Both resolutions are in milliseconds: 1e-6 is one nanosecond, 1 a whole millisecond.
  EXPECT_DOUBLE_EQ(record.rows[0].resolution.at("construction"), 1);
}

}  // namespace
}  // namespace suite
