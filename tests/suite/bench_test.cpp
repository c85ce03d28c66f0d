/*
 * Checks how the message boxes of a pressed twin become the times of a RunRecord, and in which
 * order runBench starts its runs and keeps their outcomes. The first half hands PressResults
 * straight to readRun; the second lets runBench start shell scripts put into a FakeTwinDir. Those
 * scripts test their own environment or arguments and leave with a status of their own when
 * something is off, so a wrong start shows up as the error of its run. Runs refer to editions by
 * their index in the settings, and they are looked up here in the order they were started.
 */
#include "suite/bench.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "suite/allocator.h"
#include "suite/fake_twins.h"
#include "suite/protocol_client.h"

namespace suite {
namespace {

using namespace std::chrono_literals;
using testing::Behaviour;
using testing::FakeTwinDir;

// The two editions differ in their report format, and the case OtherFamilysFormat relies on that:
// a report of the one must not be readable as a report of the other.
const Edition kOstra{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds};
const Edition kMerrow{"merrow-oop", "merrow", "oop", ReportFormat::HoursMillis};

struct ReadCase {
  const char* name;
  Edition edition;
  std::vector<MessageBox> messages;
  // Compared as a prefix of the cause readRun returns, so a case can stop before the part that
  // quotes the report.
  std::string cause;  // empty: read
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase; a failed case then prints its name rather than the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadsRun : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadsRun, FromTheMessageBoxes) {
  PressResult press;
  press.messages = GetParam().messages;
  // 1500 ms has to come out as 1.5 in wallSeconds.
  press.wallTime = 1500ms;
  press.peakResidentKiB = 2048;
  RunRecord run;
  // An empty result means that run was filled; otherwise the result is the cause and the fields of
  // run are not looked at.
  const auto cause = readRun(GetParam().edition, press, run);
  if (GetParam().cause.empty()) {
    ASSERT_FALSE(cause) << *cause;
    EXPECT_EQ(run.phases.total, 1000u);
    EXPECT_DOUBLE_EQ(run.wallSeconds, 1.5);
    EXPECT_EQ(run.peakResidentKiB, 2048);
  } else {
    // ASSERT rather than EXPECT, because the next line dereferences the optional, which is
    // undefined when it is empty.
    ASSERT_TRUE(cause);
    EXPECT_TRUE(cause->starts_with(GetParam().cause)) << *cause;
  }
}

// The first time is the total and the second the construction: 00:01:000 is 0 minutes, 1 second
// and 0 milliseconds, read as 1000, and 00:00:500 is read as 500.
const std::string kOstraReport = testing::ostraReport("00:01:000", "00:00:500", "00:00:100", "00:00:200");
// The same total in the other format, 00:00:01.000 with hours in front, so one expectation of 1000
// serves both editions.
const std::string kMerrowReport =
    "Time:\t\t00:00:01.000\nfor Construction:\t00:00:00.500\nfor Destruction:\t00:00:00.100\nfor "
    "Find:\t\t00:00:00.200";

INSTANTIATE_TEST_SUITE_P(
    Reports, ReadsRun,
    ::testing::Values(
        ReadCase{"Ostra", kOstra, {{"information", "Vantrel", kOstraReport}}, ""},
        ReadCase{"Merrow", kMerrow, {{"information", "Vantrel", kMerrowReport}}, ""},
        ReadCase{"OtherFamilysFormat",
                 kOstra,
                 {{"information", "Vantrel", kMerrowReport}},
                 "printed a report that cannot be read: "},
        ReadCase{"NoReport", kOstra, {}, "showed 0 message boxes instead of one report"},
        ReadCase{"TwoBoxes",
                 kOstra,
                 {{"information", "Vantrel", kOstraReport}, {"information", "Vantrel", kOstraReport}},
                 "showed 2 message boxes instead of one report"},
        ReadCase{
            "ErrorBox", kOstra, {{"error", "Vantrel", "Out of memory."}}, "showed an error: Out of memory."}),
    [](const auto& test) { return test.param.name; });

TEST(RunBench, InterleavesTheEditionsAndGoesOnPastAFailure) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kOstraReport));
  // In the script $$ is its own process id, so the twin ends itself by SIGSEGV, signal 11, in the
  // middle of the press.
  dir.add("merrow-oop", Behaviour::pressDoes("kill -SEGV $$"));
  // Two counted rounds and one warm-up round of two editions make 2 * (2 + 1) = 6 starts, the 6 in
  // the progress texts below.
  BenchSettings settings{{kOstra, kMerrow}, 2, 1, 5000ms, dir.path()};
  std::vector<std::string> started;
  std::vector<std::string> failed;
  const auto result = runBench(
      settings,
      [&](const BenchProgress& progress) {
        started.push_back(std::string(progress.edition) + (progress.warmup ? " w" : " r") +
                          std::to_string(progress.round) + " " + std::to_string(progress.done) + "/" +
                          std::to_string(progress.total));
      },
      [&](const RunRecord& run) { failed.push_back(std::string(settings.editions[run.edition].name)); });
  // Warm-up rounds and counted rounds are numbered apart, both from 0. The progress call comes
  // before its run, so it begins at 0/6, and a last call without an edition tells 6/6.
  EXPECT_EQ(started, (std::vector<std::string>{"ostra-oop w0 0/6", "merrow-oop w0 1/6", "ostra-oop r0 2/6",
                                               "merrow-oop r0 3/6", "ostra-oop r1 4/6", "merrow-oop r1 5/6",
                                               " r0 6/6"}));
  // The failing edition is told once for the warm-up and once for each of the two counted rounds.
  EXPECT_EQ(failed, std::vector<std::string>(3, "merrow-oop"));
  ASSERT_EQ(result.runs.size(), 6u);
  EXPECT_TRUE(result.anyFailed());
  // Warm-ups stay among the six runs but give no sample: three good runs of this edition, two
  // values.
  EXPECT_EQ(samples(result, 0, Metric::Construction), (std::vector<double>{500, 500}));
  EXPECT_TRUE(samples(result, 1, Metric::Construction).empty());
  // The runs are kept in starting order, so index 1 is the second edition's warm-up.
  EXPECT_TRUE(result.runs[1].error->starts_with("killed by signal 11")) << *result.runs[1].error;
}

TEST(RunBench, RowsOfAnotherAllocatorPreloadItIntoTheEditionsTwin) {
  // Any shared library serves, as long as it loads: the C library's own.
  const auto library = findLibrary("libc.so.6", systemLoaderFolders());
  if (!library) {
    GTEST_SKIP() << "no libc.so.6 in the loader's folders";
  }
  FakeTwinDir dir;
  // Both rows start this one script, so it has to accept either the exact library path or no
  // preload; another value ends it with status 4.
  dir.add("ostra-oop", Behaviour::shows(kOstraReport, "[ \"$LD_PRELOAD\" = '" + library->string() +
                                                          "' ] || [ -z \"$LD_PRELOAD\" ] || exit 4"));
  BenchSettings settings{{kOstra, underAllocator(kOstra, Allocator::Mimalloc)}, 1, 0, 5000ms, dir.path()};
  // The bench preloads the path filed under the allocator, whatever library that is, so the test
  // needs no mimalloc installed.
  settings.allocatorLibraries[Allocator::Mimalloc] = *library;
  const auto preloaded = runBench(settings);
  ASSERT_EQ(preloaded.runs.size(), 2u);
  EXPECT_TRUE(preloaded.runs[0].ok()) << *preloaded.runs[0].error;
  EXPECT_TRUE(preloaded.runs[1].ok()) << *preloaded.runs[1].error;

  // The system's row runs without it, the other with it: a twin that tells them apart fails one each.
  dir.add("ostra-oop", Behaviour::shows(kOstraReport, "[ -n \"$LD_PRELOAD\" ] || exit 4"));
  const auto told = runBench(settings);
  EXPECT_TRUE(told.runs[0].error->starts_with("exited with status 4")) << *told.runs[0].error;
  EXPECT_TRUE(told.runs[1].ok()) << *told.runs[1].error;
}

// In the order of the InstructionCounts expected below: FillTree 800, FindPath 700, ResetRoot 400.
constexpr PhaseFunctions kOstraPhases{"TVTForm::FillTree", "TVTForm::FindPath", "TVTForm::ResetRoot"};

// A stand-in for valgrind: it checks the toggles, writes `profile` where it is told to and runs the
// twin, its last argument.
void addFakeValgrind(FakeTwinDir& dir, const std::string& profile) {
  // Kept in a file of its own, so the profile needs no quoting in the script, and a second call
  // replaces it.
  std::ofstream(dir.path() / "profile.txt") << profile;
  // The loop leaves the last argument in twin and the path after the equals sign in out. Three
  // toggles with an opening parenthesis must have come, or it exits with 5. The final exec lets
  // the twin take over the process and its pipes.
  dir.addScript("valgrind", R"(toggles=0
for argument; do
  case "$argument" in
    --callgrind-out-file=*) out=${argument#--callgrind-out-file=} ;;
    "--toggle-collect=TVTForm::"*"(*") toggles=$((toggles + 1)) ;;
  esac
  twin=$argument
done
[ "$toggles" = 3 ] || exit 5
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
  BenchSettings settings{{counted}, 2, 0, 5000ms, dir.path()};
  settings.valgrind = dir.path() / "valgrind";
  const auto result = runBench(settings);
  ASSERT_EQ(result.runs.size(), 2u);
  for (const auto& run : result.runs) {
    ASSERT_TRUE(run.ok()) << *run.error;
    EXPECT_EQ(run.instructions, (InstructionCounts{800, 700, 400}));
    // Counting does not replace the twin's own report: its times are still read.
    EXPECT_EQ(run.phases.construction, 500u);
  }

  // Now two of the three functions are missing, and the error names FindPath, the first of them.
  // The count found for FillTree is not kept on its own.
  addFakeValgrind(dir, "events: Ir\nfn=(1) TVTForm::FillTree(int)\n1 800\n");
  const auto failed = runBench(settings);
  EXPECT_EQ(failed.runs[0].error, "the profile shows no call of TVTForm::FindPath");
  EXPECT_FALSE(failed.runs[0].instructions);
}

}  // namespace
}  // namespace suite
