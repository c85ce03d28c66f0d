/*
 * Checks two steps of a bench: readRun, which turns a press's message boxes and clock traces into
 * a RunRecord or a cause for refusing it, and runBench, which runs rows of editions in rounds and
 * collects those records. The readRun tests build a PressResult by hand, so no process is started.
 * The runBench tests put shell scripts into a FakeTwinDir under the names of the editions, and the
 * script decides what a press shows, how long it takes and how it ends. A row is known by its
 * index in settings.rows, so the order in which editions are handed to settingsFor is what later
 * checks of run.row and samples rely on.
 */
#include "suite/run/bench.h"
#include "suite/run/allocator_libraries.h"
#include "suite/system/loader_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "suite/analysis/estimates.h"
#include "suite/editions/allocators.h"
#include "suite/run/metrics.h"
#include "suite/run/protocol_client.h"
#include "tests/suite/run/road_trace.h"
#include "tests/support/fake_twins.h"

namespace suite {
namespace {

using namespace std::chrono_literals;
using testing::Behaviour;
using testing::FakeTwinDir;

// The first string is also the file name under which tests add the edition's fake twin, and the
// base of its row label. The report format belongs to the edition, so a well-formed report of the
// other family is still refused.
const Edition kOstra{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds};
const Edition kMerrow{"merrow-oop", "merrow", "oop", ReportFormat::HoursMillis};

// One message-box scenario. The cause is a prefix, so a case can leave out the tail of a long
// error, and an empty one demands that the read succeeds with a total of 10 ms.
struct ReadCase {
  const char* name;
  Edition edition;
  std::vector<MessageBox> messages;
  std::string cause;  // empty: read
};

// GoogleTest finds this by argument-dependent lookup when it describes a parameter. Without it a
// failure would dump the bytes of the struct instead of the case's name.
void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadsRun : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadsRun, FromTheMessageBoxes) {
  PressResult press;
  press.lines = testing::soundSearchLines();
  press.messages = GetParam().messages;
  // The upper bound that the last cases of the suite are measured against. Changing it means
  // working out their figures again.
  press.wallTime = 1500ms;
  press.peakResidentKiB = 2048;
  RunRecord run;
  const auto cause = readRun(GetParam().edition, press, run);
  if (GetParam().cause.empty()) {
    // The streamed dereference is evaluated only if the assertion fails, that is, only when there
    // is a cause to print.
    ASSERT_FALSE(cause) << *cause;
    EXPECT_EQ(run.phases.total, 10u);
    EXPECT_DOUBLE_EQ(run.wallSeconds, 1.5);
    EXPECT_EQ(run.peakResidentKiB, 2048);
  } else {
    ASSERT_TRUE(cause);
    EXPECT_TRUE(cause->starts_with(GetParam().cause)) << *cause;
  }
}

// Gives each edition one row in the order passed, so index 0 is the first edition. Warm-up rounds
// come on top of runs: 3 runs and 1 warm-up of two editions make 8 presses. Seed, target precision
// and minimum runs keep their defaults until a test sets them.
BenchSettings settingsFor(std::vector<Edition> editions, std::size_t runs, std::size_t warmup,
                          const std::filesystem::path& twinDir) {
  BenchSettings settings;
  for (auto& edition : editions) {
    settings.rows.push_back(benchRow(std::move(edition)));
  }
  settings.runs = runs;
  settings.warmup = warmup;
  // Far above the longest sleep of a fake twin here, 0.2 s, so a slow press is not cut off.
  settings.timeout = 5000ms;
  settings.twinDir = twinDir;
  return settings;
}

// Within what a fake twin's instant press can have taken: more would fail the run.
const std::string kOstraReport = testing::ostraReport("00:00:010", "00:00:005", "00:00:001", "00:00:002");
// The same times as kOstraReport in the other layout: 10 ms in total, 5 for construction, 1 for
// destruction and 2 for find. Tests can therefore expect a construction of 5 ms from either
// edition.
const std::string kMerrowReport =
    "Time:\t\t00:00:00.010\nfor Construction:\t00:00:00.005\nfor Destruction:\t00:00:00.001\nfor "
    "Find:\t\t00:00:00.002";

// The wall-time cases sit on both sides of one limit: 1500 ms plus one millisecond for each of the
// 31 spans, so 1531. Phases of 1331 + 100 + 100 = 1531 ms are read, while a total of 1532 ms is
// refused. Both the sum of the phases and the total are held to it, and the message gives the one
// that exceeds it. The accepted case also has a total of 10 ms far below its phases, which is
// refused only in the plain format's case.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReadsRun,
    ::testing::Values(
        ReadCase{"Ostra", kOstra, {{"information", "Vantrel", kOstraReport}}, ""},
        ReadCase{"Merrow", kMerrow, {{"information", "Vantrel", kMerrowReport}}, ""},
        ReadCase{"OtherFamilysFormat",
                 kOstra,
                 {{"information", "Vantrel", kMerrowReport}},
                 "printed a report that cannot be read: "},
        ReadCase{
            "PlainTotalBelowItsPhases",
            {"mine", "mine", "oop", ReportFormat::Plain},
            {{"information", "Vantrel",
              "Construction: 20 ms\nFind: 40 ms\nDestruction: 20 ms\nTotal: 1 ms\n"}},
            "printed a report whose times do not add up: its Total of 1 ms is below the sum of its phases, "
            "80 ms"},
        ReadCase{"NoReport", kOstra, {}, "showed 0 message boxes instead of one report"},
        ReadCase{"TwoBoxes",
                 kOstra,
                 {{"information", "Vantrel", kOstraReport}, {"information", "Vantrel", kOstraReport}},
                 "showed 2 message boxes instead of one report"},
        ReadCase{
            "ErrorBox", kOstra, {{"error", "Vantrel", "Out of memory."}}, "showed an error: Out of memory."},
        // The edition's bytes are Latin-1; the cause is a line of UTF-8, its line breaks escaped.
        ReadCase{"ErrorBoxInLatin1",
                 kOstra,
                 {{"error", "Vantrel", "Speicher ersch\xF6pft.\r\n"}},
                 "showed an error: Speicher ersch\xC3\xB6pft.\\x0D\\x0A"},
        // Thirty phase spans and the total, each read off a millisecond clock, fit within the wall time.
        ReadCase{"PhasesWithinTheClocksResolution",
                 kOstra,
                 {{"information", "Vantrel",
                   testing::ostraReport("00:00:010", "00:01:331", "00:00:100", "00:00:100")}},
                 ""},
        // A clock set back by an hour mid-press, at the end of summer time.
        ReadCase{"PhasesBeyondTheWallTime",
                 kOstra,
                 {{"information", "Vantrel",
                   testing::ostraReport("00:01:000", "59:59:905", "00:00:000", "00:00:000")}},
                 "reported phases of 3599905 ms, more than the 1500 ms from the press to the report"},
        ReadCase{"TotalBeyondTheWallTime",
                 kOstra,
                 {{"information", "Vantrel",
                   testing::ostraReport("00:01:532", "00:00:100", "00:00:100", "00:00:100")}},
                 "reported phases of 1532 ms, more than the 1500 ms from the press to the report"}),
    [](const auto& test) { return test.param.name; });

// The default road of a press (road_trace.h) and the Ostra report of the same press: a total of 181.59
// ms, phases of 40, 10 and 130 ms.
const ClockTrace kRoad = testing::roadTrace({});
const std::string kRoadReport = testing::ostraReport("00:00:182", "00:00:040", "00:00:010", "00:00:130");

// Builds a press that readRun accepts as far as its box and wall time go: 1500 ms leaves ample
// room for the 182 ms reported. What a test then sees refused comes from the traces or from their
// disagreement with the report.
PressResult pressWith(std::string report, std::vector<ClockTrace> traces) {
  PressResult press;
  press.lines = testing::soundSearchLines();
  press.messages = {{"information", "Vantrel", std::move(report)}};
  press.traces = std::move(traces);
  press.wallTime = 1500ms;
  return press;
}

TEST(ReadRun, TakesThePhasesFromTheTraceAndKeepsTheReportsBeside) {
  RunRecord run;
  const auto cause = readRun(kOstra, pressWith(kRoadReport, {kRoad}), run);
  ASSERT_FALSE(cause) << *cause;
  // The phases stay the report's whole milliseconds even with a trace, so 181.59 ms appears here
  // as 182. The finer figures are reached through value().
  EXPECT_EQ(run.phases, (PhaseTimes{182, 40, 10, 130}));
  ASSERT_TRUE(run.measured);
  EXPECT_TRUE(run.measured->traced);
  // One nanosecond in milliseconds, the unit in which the trace's readings count.
  EXPECT_DOUBLE_EQ(run.measured->stepMillis, 1e-6);
  EXPECT_FALSE(run.wholeMillis());
  // The span starts at the first reading's doneNs and ends at the last reading's ns. Dividing by
  // 1e6 turns nanoseconds into milliseconds: 181590000 becomes 181.59.
  const double total = static_cast<double>(kRoad.readings.back().ns - kRoad.readings.front().doneNs) / 1e6;
  EXPECT_DOUBLE_EQ(value(run, Metric::Total), total);
  EXPECT_DOUBLE_EQ(value(run, Metric::Construction), 40);
  EXPECT_DOUBLE_EQ(value(run, Metric::Find), 130);
  // What the next figures are made of: the time each phase spent on and off the processor.
  ASSERT_TRUE(run.measured->usage);
  // Each phase has ten spans, and its usage is their sum, hence ten times the off-processor time
  // of a single span.
  EXPECT_EQ(run.measured->usage->construction.offCpuNs, 10 * testing::RoadShape{}.offCpuNs);
  EXPECT_EQ(run.measured->usage->find.faults, 30);
}

// Anyone's older twin writes no trace: its report's figures are the run's, in whole milliseconds.
TEST(ReadRun, WithoutATraceTakesTheReportsFigures) {
  RunRecord run;
  const auto cause = readRun(kOstra, pressWith(kRoadReport, {}), run);
  ASSERT_FALSE(cause) << *cause;
  ASSERT_TRUE(run.measured);
  EXPECT_FALSE(run.measured->traced);
  EXPECT_TRUE(run.wholeMillis());
  EXPECT_FALSE(run.measured->usage);
  EXPECT_DOUBLE_EQ(value(run, Metric::Total), 182);
  EXPECT_DOUBLE_EQ(value(run, Metric::Construction), 40);

  // A plain report may write fractions; they are the figures, to its digits.
  const Edition plain{"mine", "mine", "oop", ReportFormat::Plain};
  // Reads into the record that already holds the Ostra figures, so readRun must replace the
  // earlier measurement and not leave parts of it standing.
  const auto fine = readRun(
      plain, pressWith("Construction: 40.25 ms\nFind: 130 ms\nDestruction: 10.5 ms\nTotal: 181.6 ms\n", {}),
      run);
  ASSERT_FALSE(fine) << *fine;
  EXPECT_DOUBLE_EQ(value(run, Metric::Construction), 40.25);
  // The step follows the finest figure of the report: 40.25 has two decimals, although 10.5 and
  // 181.6 have one.
  EXPECT_DOUBLE_EQ(run.measured->stepMillis, 0.01);
  EXPECT_FALSE(run.wholeMillis());
  EXPECT_EQ(run.phases.construction, 40u);
}

TEST(ReadRun, RefusesATraceThatIsNotThePressOfItsReport) {
  // The full trace has 62 readings, two for each of the thirty phase spans and two for the total.
  // Dropping the last leaves the 61 that the cause names.
  ClockTrace shortTrace = kRoad;
  shortTrace.readings.pop_back();
  ClockTrace swapped = kRoad;
  // After the swap the earlier time stands at index 2. Causes count readings from one, so the
  // message speaks of reading 3.
  std::swap(swapped.readings[1], swapped.readings[2]);
  // The table pairs each trace with a report because some faults lie in the trace alone and one
  // only shows when the two are compared: 40 ms traced against 20 ms reported.
  const struct {
    const char* name;
    std::string report;
    std::vector<ClockTrace> traces;
    std::string cause;  // begins with
  } cases[] = {
      {"Short", kRoadReport, {shortTrace}, "its trace holds 61 readings, which is not a bench press's"},
      {"OutOfOrder", kRoadReport, {swapped}, "its trace is refused: reading 3 is out of order"},
      {"DisagreesWithTheReport",
       testing::ostraReport("00:00:182", "00:00:020", "00:00:010", "00:00:130"),
       {kRoad},
       "its trace disagrees with its report: construction 40.000 ms traced, 20 ms reported"},
      {"TwoTraces", kRoadReport, {kRoad, kRoad}, "wrote 2 traces instead of one"},
  };
  for (const auto& c : cases) {
    RunRecord run;
    const auto cause = readRun(kOstra, pressWith(c.report, c.traces), run);
    ASSERT_TRUE(cause) << c.name;
    EXPECT_TRUE(cause->starts_with(c.cause)) << c.name << ": " << *cause;
  }
}

// A fake twin that writes its trace before its report, as the headless display does; it takes as long
// as the press it reports.
TEST(RunBench, ATracedTwinsFiguresAreItsTraces) {
  FakeTwinDir dir;
  // The sleep of 0.2 s outlasts the 181.59 ms of the trace. An instant press would be refused for
  // reporting more time than had passed.
  dir.add("ostra-oop",
          Behaviour::shows(kRoadReport, "sleep 0.2; printf '%s\\n' '" + testing::traceEvent(kRoad) + "'"));
  dir.add("merrow-oop", Behaviour::shows(kMerrowReport));
  const auto result = runBench(settingsFor({kOstra, kMerrow}, 2, 0, dir.path()));
  ASSERT_EQ(result.runs.size(), 4u);
  for (const auto& run : result.runs) {
    ASSERT_TRUE(run.ok()) << *run.error;
    // Only row 1, Merrow, has no trace and so keeps whole milliseconds. Traced and untraced
    // editions can share a bench.
    EXPECT_EQ(run.wholeMillis(), run.row == 1);
  }
  EXPECT_EQ(samples(result, 0, Metric::Construction), (std::vector<double>{40, 40}));
  EXPECT_EQ(samples(result, 1, Metric::Construction), (std::vector<double>{5, 5}));
}

TEST(RunBench, RoundsOfEveryEditionOnceAndGoesOnPastAFailure) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kOstraReport));
  // In the shell $$ is the script's own process id, so the twin dies by signal 11 and leaves no
  // exit code.
  dir.add("merrow-oop", Behaviour::pressDoes("kill -SEGV $$"));
  auto settings = settingsFor({kOstra, kMerrow}, 3, 1, dir.path());
  settings.seed = 3;
  std::vector<std::string> started;
  std::vector<std::string> failed;
  const auto result = runBench(
      settings,
      [&](const BenchProgress& progress) {
        // Yields lines such as "ostra-oop w0 0/8": edition, warm-up or measured round, then runs
        // done out of the total.
        started.push_back(progress.edition + (progress.warmup ? " w" : " r") +
                          std::to_string(progress.round) + " " + std::to_string(progress.done) + "/" +
                          std::to_string(progress.total));
      },
      [&](const RunRecord& run) { failed.push_back(settings.label(run.row)); });
  // One call before each of the 8 runs and a closing one, which has an empty edition name and all
  // 8 done.
  ASSERT_EQ(started.size(), 9u);
  EXPECT_EQ(started.back(), " r0 8/8");
  for (std::size_t i = 0; i + 1 < started.size(); ++i) {
    // The leading space makes the match cover the whole number, so that 11/8 could not pass for
    // 1/8.
    EXPECT_TRUE(started[i].ends_with(std::string(" ").append(std::to_string(i)).append("/8"))) << started[i];
  }
  // Three measured runs and the warm-up: a failure is reported in a warm-up round as well.
  EXPECT_EQ(failed, std::vector<std::string>(4, "merrow-oop"));
  ASSERT_EQ(result.runs.size(), 8u);
  EXPECT_EQ(result.rounds, 3u);
  for (std::size_t round = 0; round < 4; ++round) {
    // The warm-up round first, then the measured ones: each has both editions, in either order.
    const auto& a = result.runs[2 * round];
    const auto& b = result.runs[2 * round + 1];
    EXPECT_EQ(a.warmup, round == 0);
    // Measured rounds are numbered from zero again after the warm-up, so rounds 0, 1, 2, 3 of this
    // loop are stored as 0, 0, 1, 2. The warmup flag is what separates the first two.
    EXPECT_EQ(a.round, round == 0 ? 0 : round - 1);
    EXPECT_EQ(b.round, a.round);
    EXPECT_NE(a.row, b.row);
    EXPECT_LE(a.startSeconds, b.startSeconds);
    const auto& merrow = a.row == 1 ? a : b;
    ASSERT_TRUE(merrow.error);
    EXPECT_TRUE(merrow.error->starts_with("killed by signal 11")) << *merrow.error;
    EXPECT_FALSE(merrow.exitCode);
    const auto& ostra = a.row == 0 ? a : b;
    EXPECT_EQ(ostra.exitCode, 0);
  }
  EXPECT_TRUE(result.anyFailed());
  // Four runs of Ostra succeeded but only three values come back, because samples leaves out the
  // warm-up. A row whose runs all failed gives an empty list.
  EXPECT_EQ(samples(result, 0, Metric::Construction), (std::vector<double>{5, 5, 5}));
  EXPECT_TRUE(samples(result, 1, Metric::Construction).empty());
}

TEST(RunBench, TheSameSeedRunsTheSameOrder) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kOstraReport));
  dir.add("merrow-oop", Behaviour::shows(kMerrowReport));
  // The same edition takes rows 0 and 2. The comparison uses row indices because edition names
  // could not tell those two apart.
  auto settings = settingsFor({kOstra, kMerrow, kOstra}, 4, 0, dir.path());
  settings.seed = 11;
  const auto order = [](const BenchResult& result) {
    std::vector<std::size_t> editions;
    for (const auto& run : result.runs) {
      editions.push_back(run.row);
    }
    return editions;
  };
  const auto first = runBench(settings);
  EXPECT_EQ(order(first), order(runBench(settings)));
  EXPECT_EQ(settings.label(2), "ostra-oop#2");
  // Four samples and not eight: rows of one edition are kept separate.
  EXPECT_EQ(samples(first, 2, Metric::Construction).size(), 4u);
}

TEST(RunBench, StopsOnceEveryIntervalIsWithinTheTargetPrecision) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kOstraReport, "sleep 0.1"));
  auto settings = settingsFor({kOstra}, 50, 0, dir.path());
  // Every run reports the same phase times; the wall time of a press that sleeps a tenth of a second
  // varies, but not by half.
  settings.targetPrecision = 0.5;
  settings.minRuns = 4;
  // The empty arguments leave out the progress and failure callbacks. The last one is the stopping
  // rule.
  const auto steady = runBench(settings, {}, {}, preciseWithin);
  EXPECT_TRUE(steady.reachedPrecision);
  // 6 runs are the fewest with a 95% interval of the median.
  EXPECT_EQ(steady.rounds, 6u);
  EXPECT_EQ(steady.runs.size(), 6u);
  // An edition that never succeeds never gets precise: the bench goes on to --runs.
  dir.add("merrow-oop", Behaviour::pressDoes("exit 3"));
  settings.rows = {benchRow(kOstra), benchRow(kMerrow)};
  settings.runs = 6;
  const auto failing = runBench(settings, {}, {}, preciseWithin);
  // This bench also ends after six rounds, so the flag, not the round count, tells running out of
  // rounds from reaching the precision.
  EXPECT_FALSE(failing.reachedPrecision);
  EXPECT_EQ(failing.rounds, 6u);
  const auto merrow = std::ranges::find(failing.runs, std::size_t{1}, &RunRecord::row);
  ASSERT_NE(merrow, failing.runs.end());
  EXPECT_EQ(merrow->exitCode, 3);
}

TEST(RunBench, HoldsMemoryForTheRunsItRanNotForAllItMightHave) {
  FakeTwinDir dir;
  auto settings = settingsFor({kOstra}, 100000, 0, dir.path());
  settings.targetPrecision = 0.5;
  settings.minRuns = 1;
  // The rule is satisfied at once, so the bench ends after the minimum of one round. No twin is
  // added to the directory, as only the number of records counts here, not how the run ended.
  const auto result = runBench(settings, {}, {}, [](const BenchResult&, double) { return true; });
  EXPECT_EQ(result.runs.size(), 1u);
  // Reserving room for all 100000 possible runs up front would fail this.
  EXPECT_LT(result.runs.capacity(), 100u);
}

TEST(RunBench, RowsOfAnotherAllocatorPreloadItIntoTheEditionsTwin) {
  // Any shared library serves, as long as it loads: the C library's own.
  const auto library = findLibrary("libc.so.6", systemLoaderFolders());
  if (!library) {
    GTEST_SKIP() << "no libc.so.6 in the loader's folders";
  }
  FakeTwinDir dir;
  // The guard lets the press go on if LD_PRELOAD is exactly the library or is empty, and exits
  // with 4 for any other value. It accepts both rows, so the second twin below is needed to show
  // which row gets the library.
  dir.add("ostra-oop", Behaviour::shows(kOstraReport, "[ \"$LD_PRELOAD\" = '" + library->string() +
                                                          "' ] || [ -z \"$LD_PRELOAD\" ] || exit 4"));
  auto settings = settingsFor({kOstra}, 1, 0, dir.path());
  settings.rows.push_back(benchRow(kOstra, Allocator::Mimalloc));
  // The C library is registered as the file for this allocator, since only the preloading is
  // tested, not the allocation.
  settings.allocatorLibraries[Allocator::Mimalloc] = *library;
  const auto preloaded = runBench(settings);
  ASSERT_EQ(preloaded.runs.size(), 2u);
  EXPECT_TRUE(preloaded.runs[0].ok()) << *preloaded.runs[0].error;
  EXPECT_TRUE(preloaded.runs[1].ok()) << *preloaded.runs[1].error;

  // The system's row runs without it, the other with it: a twin that tells them apart fails the first.
  dir.add("ostra-oop", Behaviour::shows(kOstraReport, "[ -n \"$LD_PRELOAD\" ] || exit 4"));
  const auto told = runBench(settings);
  ASSERT_EQ(told.runs.size(), 2u);
  // Rows may run in either order within a round, so the record's row, not its position, decides
  // what is expected.
  for (const auto& run : told.runs) {
    if (run.row == 0) {
      ASSERT_TRUE(run.error);
      EXPECT_TRUE(run.error->starts_with("exited with status 4")) << *run.error;
    } else {
      EXPECT_TRUE(run.ok()) << *run.error;
    }
  }
}

// InstructionCounts in the test below lists its counts in this same order.
const PhaseFunctions kOstraPhases{"TVTForm::FillTree", "TVTForm::FindPath", "TVTForm::ResetRoot"};

// A stand-in for valgrind: it checks the toggles, writes `profile` where it is told to and runs the
// twin, its last argument.
void addFakeValgrind(FakeTwinDir& dir, const std::string& profile) {
  // The profile goes through a file so that its text needs no shell quoting. A second call
  // overwrites it, which lets one test change the profile between benches.
  std::ofstream(dir.path() / "profile.txt") << profile;
  // Each function must be toggled twice, once by its bare name and once with a parameter list
  // ending in "(*", or the script exits with 5. The order of the patterns matters: case takes the
  // first match, and the bare pattern would also take the three with a list. The variable twin is
  // overwritten on every turn and so ends as the last argument. The closing exec lets the twin
  // replace the shell, so its exit status is the one the bench sees.
  dir.addScript("valgrind", R"(listed=0
named=0
for argument; do
  case "$argument" in
    --callgrind-out-file=*) out=${argument#--callgrind-out-file=} ;;
    "--toggle-collect=TVTForm::"*"(*") listed=$((listed + 1)) ;;
    "--toggle-collect=TVTForm::"*) named=$((named + 1)) ;;
  esac
  twin=$argument
done
[ "$listed" = 3 ] && [ "$named" = 3 ] || exit 5
cat ")" + (dir.path() / "profile.txt").string() +
                                R"(" > "$out"
exec "$twin"
)");
}

TEST(RunBench, CountedRunsGoUnderCallgrindAndReadItsProfile) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kOstraReport));
  addFakeValgrind(dir,
                  "events: Ir\nfn=(1) TVTForm::FillTree(int)\n1 800\nfn=(2) TVTForm::FindPath(a)\n1 700\n"
                  "fn=(3) TVTForm::ResetRoot()\n1 400\ntotals: 1900\n");
  Edition counted = kOstra;
  counted.phaseFunctions = kOstraPhases;
  auto settings = settingsFor({counted}, 2, 0, dir.path());
  // Setting this path makes the bench start the twin through the counter.
  settings.instructionCounter = dir.path() / "valgrind";
  const auto result = runBench(settings);
  ASSERT_EQ(result.runs.size(), 2u);
  for (const auto& run : result.runs) {
    ASSERT_TRUE(run.ok()) << *run.error;
    EXPECT_EQ(run.instructions, (InstructionCounts{800, 700, 400}));
    // The times still come from the twin's report; the profile only adds the instruction counts.
    EXPECT_EQ(run.phases.construction, 5u);
  }

  // The twin's report is as good as before, yet the run fails for its profile. Two functions are
  // absent and the error names the first of them, FindPath.
  addFakeValgrind(dir, "events: Ir\nfn=(1) TVTForm::FillTree(int)\n1 800\n");
  const auto failed = runBench(settings);
  ASSERT_TRUE(failed.runs[0].error);
  EXPECT_TRUE(
      failed.runs[0].error->starts_with("the profile shows no call of TVTForm::FindPath, as named or "
                                        "with a parameter list (TVTForm::FindPath(...))"))
      << *failed.runs[0].error;
  // The 800 counted for FillTree is not kept: a run has all its counts or none.
  EXPECT_FALSE(failed.runs[0].instructions);
}

}  // namespace
}  // namespace suite
