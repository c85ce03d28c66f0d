/*
 * Drives press() against fake twins, shell scripts that play the twin's side of a line-by-line
 * JSON conversation: ready, a press, a read of the list box, a close. A test puts a script named
 * twin into a FakeTwinDir, builds its request with requestFor and looks at the variant that comes
 * back, a PressResult with what the twin showed and used, or a PressFailure with a cause in words.
 * The faults run through one parameterised test, a script and the start of its cause per case. The
 * remaining tests cover peak memory, processes left behind, a twin that is not there and one that
 * ignores close.
 */
#include "suite/run/protocol_client.h"
#include "suite/system/process.h"
#include "suite/util/latin1.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "tests/support/fake_twins.h"

namespace suite {
namespace {

using namespace std::chrono_literals;
using testing::Behaviour;
using testing::FakeTwinDir;

// Names the path of twin in the directory whether or not a test has put anything there;
// AMissingTwinIsACause relies on that.
PressRequest requestFor(const FakeTwinDir& dir, std::chrono::milliseconds timeout = 5000ms) {
  return {dir.path() / "twin", "bBenchCreate", "ListBox1", timeout, {}};
}

TEST(Press, ReadsTheListBoxAndEveryMessageBoxAsTheEditionWroteThem) {
  FakeTwinDir dir;
  const std::string report = testing::ostraReport("00:01:000", "00:00:500", "00:00:100", "00:00:200");
  // The sleep gives the wall time a floor of 50 ms, which is checked below.
  dir.add("twin", Behaviour::shows(report, "sleep 0.05"));
  const auto outcome = press(requestFor(dir));
  // The streamed cause is evaluated only when the assertion fails, so std::get<PressFailure> does
  // not throw on a success.
  ASSERT_TRUE(std::holds_alternative<PressResult>(outcome)) << std::get<PressFailure>(outcome).cause;
  const auto& result = std::get<PressResult>(outcome);
  EXPECT_EQ(result.lines, testing::soundSearchLines());
  ASSERT_EQ(result.messages.size(), 1u);
  EXPECT_EQ(result.messages[0].text, report);
  EXPECT_EQ(result.messages[0].kind, "information");
  EXPECT_GE(result.wallTime, 50ms);
  EXPECT_GT(result.peakResidentKiB, 0);
}

// Each trace event the twin writes, in order, beside the message box after it.
TEST(Press, KeepsEveryTraceTheTwinWrote) {
  FakeTwinDir dir;
  const std::string report = testing::ostraReport("00:01:000", "00:00:500", "00:00:100", "00:00:200");
  // printf repeats its format for each argument, so the two adjoining literals give two lines,
  // hence two trace events.
  dir.add("twin", Behaviour::shows(report, R"(printf '%s\n' '{"event":"trace","readings":[{"ns":7}]}' )"
                                           R"('{"event":"trace","readings":[],"lost":2}')"));
  const auto outcome = press(requestFor(dir));
  ASSERT_TRUE(std::holds_alternative<PressResult>(outcome)) << std::get<PressFailure>(outcome).cause;
  const auto& result = std::get<PressResult>(outcome);
  ASSERT_EQ(result.traces.size(), 2u);
  // The event gives only ns, so the reading counts as done at the moment it was made, 7 for both,
  // and has no counters.
  EXPECT_EQ(result.traces[0].readings, (std::vector<ClockReading>{{7, 7, std::nullopt}}));
  EXPECT_EQ(result.traces[1].lost, 2u);
  EXPECT_EQ(result.messages.size(), 1u);
}

const std::string kReport = testing::ostraReport("00:01:000", "00:00:500", "00:00:100", "00:00:200");
// A shell command, not the message itself: the twin runs it and so prints one message event on a
// line of its own.
const std::string kErrorBox =
    R"(printf '%s\n' '{"event":"message","kind":"error","title":"Fake","text":"Out of memory."}')";
const std::string kInformationBox =
    R"(printf '%s\n' '{"event":"message","kind":"information","title":"Fake","text":"Done"}')";

// One way for a twin to go wrong: what its script does, and the cause press() must give for it.
struct FaultCase {
  const char* name;
  Behaviour behaviour;
  std::string cause;  // the failure's cause begins with this
  // Short only where the twin hangs; the others end by themselves, however slowly a loaded machine starts
  // them.
  std::chrono::milliseconds timeout = 10s;
};

// GoogleTest finds this by argument lookup and prints a case by its name instead of dumping the
// struct's bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

class PressFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PressFault, FailsWithItsCause) {
  FakeTwinDir dir;
  dir.add("twin", GetParam().behaviour);
  const auto before = std::chrono::steady_clock::now();
  const auto outcome = press(requestFor(dir, GetParam().timeout));
  ASSERT_TRUE(std::holds_alternative<PressFailure>(outcome));
  // Only the beginning is compared, so a case can leave out a long tail, such as the million
  // brackets of the deeply nested message.
  EXPECT_TRUE(std::get<PressFailure>(outcome).cause.starts_with(GetParam().cause))
      << std::get<PressFailure>(outcome).cause;
  // The bound lies well below the default limit of 10 s, so a case passes only if press() notices
  // the fault itself. The twin that exits while its sleeping child holds the output open would
  // otherwise take the whole limit.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);
}

// Bytes that are not printable ASCII come back in the cause as hexadecimal escapes: the shell's
// octal \366 is 3*64 + 6*8 + 6 = 246, shown as \xF6, and \033 becomes \x1B. In afterThePress the
// second argument runs while read is answered and the third before the close reply. The case names
// become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Twins, PressFault,
    ::testing::Values(
        FaultCase{"Crashes", Behaviour::pressDoes("kill -SEGV $$"),
                  "killed by signal 11 (Segmentation fault)"},
        FaultCase{"ExitsEarly", Behaviour::pressDoes("echo 'out of memory' >&2; exit 4"),
                  "exited with status 4 (output ended while awaiting the end of the press); its last error "
                  "output: out of memory"},
        FaultCase{"Hangs", Behaviour::pressDoes("exec sleep 30"),
                  "timed out after 0.5 s while awaiting the end of the press", 500ms},
        FaultCase{"PrintsGarbage", Behaviour::pressDoes("printf 'Segfault\\tat 0x0\\n'"),
                  "printed what is not a protocol line: Segfault\\x09at 0x0"},
        FaultCase{"ExitsLeavingItsOutputOpen", Behaviour::pressDoes("sleep 30 & exit 0"),
                  "exited, output still held open by its children, while awaiting the end of the press"},
        FaultCase{"NeverReady", Behaviour::beginsWith(R"({"event":"started"})"),
                  "did not begin with the ready event"},
        FaultCase{
            "RefusesThePress",
            Behaviour::pressDoes(
                R"(printf '%s\n' '{"ok":false,"command":"press bBenchCreate","error":"unknown control"}')"),
            "refused \"press bBenchCreate\": unknown control"},
        // The fields of a twin's line are read only as what they must be.
        FaultCase{"RefusesWithACauseThatIsNoText",
                  Behaviour::pressDoes(R"(printf '%s\n' '{"ok":false,"command":5,"error":[1]}')"),
                  "refused \"\": no cause given"},
        FaultCase{"RepliesWithAnOkThatIsNoTruthValue",
                  Behaviour::pressDoes(R"(printf '%s\n' '{"reply":"press","ok":"yes"}'; exit 0)"),
                  "output ended while awaiting the end of the press"},
        FaultCase{
            "WritesAMessageNestedAMillionDeep",
            Behaviour::pressDoes(
                R"(awk 'BEGIN { printf "{\"event\":\"message\",\"kind\":"; )"
                R"(for (i = 0; i < 1000000; i++) printf "["; for (i = 0; i < 1000000; i++) printf "]"; )"
                R"(print "}" }')"),
            "printed what is not a protocol line: {\"event\":\"message\",\"kind\":[[[["},
        FaultCase{"WritesATraceThatCannotBeRead",
                  Behaviour::pressDoes(R"(printf '%s\n' '{"event":"trace","readings":[{"ns":-5}]}')"),
                  "wrote a trace that cannot be read: reading 1: \"ns\" is not a whole number from 0"},
        // A box after the press: the program's work went wrong after it, however well the press went.
        FaultCase{"ShowsAnErrorWhileAnsweringRead", Behaviour::afterThePress(kReport, kErrorBox),
                  "showed an error box while answering \"read ListBox1\": Out of memory."},
        FaultCase{"ShowsAnErrorBeforeTheCloseReply", Behaviour::afterThePress(kReport, "", kErrorBox),
                  "showed an error box before the close reply: Out of memory."},
        FaultCase{"ShowsItsReportAgainWhileAnsweringRead", Behaviour::afterThePress(kReport, kInformationBox),
                  "showed a message box while answering \"read ListBox1\": Done"},
        FaultCase{"WritesLatin1AndEscapes",
                  Behaviour::pressDoes("printf 'Speicher ersch\\366pft.\\033[2J\\n'"),
                  "printed what is not a protocol line: Speicher ersch\\xF6pft.\\x1B[2J"}),
    [](const auto& test) { return test.param.name; });

TEST(Press, ThePeakMemoryIsTheTwinsOwnWhateverTheRunnerHolds) {
  FakeTwinDir dir;
  dir.add("twin", Behaviour::shows(testing::ostraReport("00:01:000", "00:00:500", "00:00:100", "00:00:200")));
  // As a large --baseline loaded in the runner, which the twin shares until its exec.
  constexpr std::size_t kRunnerBytes = std::size_t{256} << 20;
  // Filling with ones writes to every page, so the 256 MiB are resident in the runner before the
  // twin starts.
  std::vector<char> resident(kRunnerBytes, 1);
  const auto outcome = press(requestFor(dir));
  ASSERT_TRUE(std::holds_alternative<PressResult>(outcome)) << std::get<PressFailure>(outcome).cause;
  EXPECT_GT(std::get<PressResult>(outcome).peakResidentKiB, 0);
  // 32 MiB is an eighth of what the runner holds, so a peak that took in the runner's memory could
  // not pass.
  EXPECT_LT(std::get<PressResult>(outcome).peakResidentKiB, 32 * 1024);
  // Reading the buffer after the press keeps it in use until then.
  EXPECT_EQ(resident[kRunnerBytes / 2], 1);
}

// A twin started by a script that does not exec it: the peak is the script's and the twin's together.
TEST(Press, ThePeakMemoryOfATwinBehindAWrapperIsTheTwinsToo) {
  FakeTwinDir dir;
  // The shell variable holds 40000000 bytes, about 39062 KiB, just above the 38 * 1024 = 38912 KiB
  // expected below. tr turns the zero bytes into letters because a shell variable cannot hold
  // them.
  dir.add("real", Behaviour::shows(testing::ostraReport("00:01:000", "00:00:500", "00:00:100", "00:00:200"),
                                   "held=$(head -c 40000000 /dev/zero | tr '\\000' a)"));
  // The exit line after the twin keeps the wrapper's shell alive as its parent; a shell may
  // replace itself with a command that comes last. It also passes the twin's status on.
  dir.addScript("twin", (dir.path() / "real").string() + "\nexit $?\n");
  const auto outcome = press(requestFor(dir, 30s));
  ASSERT_TRUE(std::holds_alternative<PressResult>(outcome)) << std::get<PressFailure>(outcome).cause;
  EXPECT_GT(std::get<PressResult>(outcome).peakResidentKiB, 38 * 1024);
}

// A twin that leaves a process in a session of its own, out of its group's reach: it ends with the press.
TEST(Press, NothingTheTwinStartsOutlivesThePress) {
  Process::endWhatChildrenLeave();
  FakeTwinDir dir;
  const auto pidFile = dir.path() / "left.pid";
  // The redirections matter: a sleeper holding the twin's output open would make this the
  // ExitsLeavingItsOutputOpen fault instead. The pid is written to a file because the test needs
  // it once the twin is gone.
  dir.add("twin", Behaviour::shows(
                      testing::ostraReport("00:01:000", "00:00:500", "00:00:100", "00:00:200"),
                      "setsid sleep 600 </dev/null >/dev/null 2>&1 & echo $! > '" + pidFile.string() + "'"));
  const auto outcome = press(requestFor(dir));
  ASSERT_TRUE(std::holds_alternative<PressResult>(outcome)) << std::get<PressFailure>(outcome).cause;
  std::ifstream in(pidFile);
  pid_t left = 0;
  // Must stop the test if no pid was read: with 0, kill would address the test's own process
  // group.
  ASSERT_TRUE(in >> left);
  // Signal 0 delivers nothing and only asks whether the pid exists. A zombie still exists, so the
  // process must have been reaped as well as ended.
  EXPECT_EQ(::kill(left, 0), -1) << left << " outlived the press";
}

// The directory stays empty, so starting the program fails. The whole cause is compared, path and
// system error text included.
TEST(Press, AMissingTwinIsACause) {
  FakeTwinDir dir;
  const auto outcome = press(requestFor(dir));
  ASSERT_TRUE(std::holds_alternative<PressFailure>(outcome));
  EXPECT_EQ(std::get<PressFailure>(outcome).cause,
            "cannot start " + (dir.path() / "twin").string() + ": No such file or directory");
}

TEST(Press, ATwinThatDoesNotEndAfterCloseIsKilled) {
  FakeTwinDir dir;
  // Each read takes one command line, first the press and then the read, and is followed by a good
  // reply. The close is never read: the shell turns into a sleep that outlasts the limit by far.
  dir.addScript("twin", R"(printf '%s\n' '{"event":"ready"}'
read -r press; printf '%s\n' '{"reply":"press","ok":true}'
read -r read; printf '%s\n' '{"reply":"read","ok":true,"lines":[]}'
exec sleep 30
)");
  // The limit spans the twin's whole life: room for the conversation, even on a loaded machine, before it
  // runs out after close.
  const auto outcome = press(requestFor(dir, 1000ms));
  ASSERT_TRUE(std::holds_alternative<PressFailure>(outcome));
  EXPECT_EQ(std::get<PressFailure>(outcome).cause, "did not end after close within the time limit");
}

}  // namespace
}  // namespace suite
