// The programs of this build as processes, where they used to fail quietly: a twin's replies while its
// report box is open, a twin whose output is full or unread, and a desktop program with no display to
// open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "twins.h"

extern char** environ;

namespace reliability {
namespace {

using nlohmann::json;

std::string TestName(std::string_view edition) {
  std::string name(edition);
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

std::filesystem::path DesktopPath(const suite::Edition& edition) {
  const char* dir = std::getenv("VANTREL_BUILD_DIR");
  return dir == nullptr ? std::filesystem::path() : std::filesystem::path(dir) / "bin" / edition.name;
}

// An edition, as the cases below name it.
struct Program {
  suite::Edition edition;
};

void PrintTo(const Program& program, std::ostream* out) {
  *out << program.edition.name;
}

std::vector<Program> Programs() {
  std::vector<Program> programs;
  for (const TwinUnderTest& twin : Twins()) {
    programs.push_back({twin.edition});
  }
  return programs;
}

class TwinWithABoxOpen : public testing::TestWithParam<Program> {};

// The bench press opens the report box; the commands taken while it is open, and the press's own reply
// after it, each quote the words they were sent with.
TEST_P(TwinWithABoxOpen, RepliesWithTheWordsTheyWereSent) {
  const suite::Edition& edition = GetParam().edition;
  if (TwinPath(edition).empty() || !std::filesystem::exists(TwinPath(edition))) {
    GTEST_SKIP() << edition.name << " is not built here";
  }
  RunningTwin twin(TwinPath(edition));
  ASSERT_TRUE(twin.Started()) << twin.StartFailure();
  ASSERT_TRUE(twin.Next()) << twin.Failure();
  const std::string bench(edition.benchButton);
  const std::string create(edition.createButton);
  const std::string listBox(edition.listBox);
  twin.Send("press " + bench + "\nread " + listBox + "\ncontrols\nfrobnicate " + create + "\npress " +
            create + "\ndismiss\nread " + listBox + "\n");
  twin.EndInput();
  std::vector<json> lines = twin.Rest();
  // The trace of the press's clock readings comes just before its report.
  ASSERT_FALSE(lines.empty()) << twin.Failure();
  EXPECT_EQ(lines.front().value("event", ""), "trace");
  lines.erase(lines.begin());
  ASSERT_EQ(lines.size(), 8u) << twin.Failure();
  EXPECT_EQ(lines[0].value("event", ""), "message");
  EXPECT_EQ(lines[1].value("reply", ""), "read");
  EXPECT_EQ(lines[1].value("control", ""), listBox);
  EXPECT_EQ(lines[2].value("reply", ""), "controls");
  EXPECT_EQ(
      lines[3],
      (json{{"ok", false}, {"command", "frobnicate " + create}, {"error", "unknown command frobnicate"}}));
  EXPECT_EQ(lines[4],
            (json{{"ok", false}, {"command", "press " + create}, {"error", "a message box is open"}}));
  EXPECT_EQ(lines[5], (json{{"reply", "dismiss"}, {"ok", true}}));
  EXPECT_EQ(lines[6], (json{{"reply", "press"}, {"ok", true}, {"control", bench}}));
  EXPECT_EQ(lines[7].value("control", ""), listBox);
  EXPECT_EQ(lines[7].at("lines").size(), 40u) << "ten passes of four search lines";
  EXPECT_EQ(twin.Ended(), "") << twin.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(Editions, TwinWithABoxOpen, testing::ValuesIn(Programs()),
                         [](const auto& test) { return TestName(test.param.edition.name); });

// How a program ended, and what it wrote to standard error.
struct Ended {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string errorOutput;
};

// Runs `program` with `arguments` on no input, with its standard output on `output` (a descriptor of
// this process, closed here), SIGPIPE ignored, and this environment changed: each of `changes` is
// NAME=VALUE to set, or a NAME to take out.
Ended RunOnNoInput(const std::filesystem::path& program, int output,
                   const std::vector<std::string>& changes = {}, std::vector<std::string> arguments = {}) {
  int errors[2];
  if (pipe(errors) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    if (std::none_of(changes.begin(), changes.end(),
                     [&](const std::string& change) { return nameOf(change) == nameOf(text); })) {
      environment.push_back(text);
    }
  }
  for (const std::string& change : changes) {
    if (change.find('=') != std::string::npos) {
      environment.push_back(change);
    }
  }
  std::vector<char*> envp;
  for (std::string& text : environment) {
    envp.push_back(text.data());
  }
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output, 1);
  posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
  posix_spawn_file_actions_addclose(&actions, errors[0]);
  // An ignored signal stays ignored across exec.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  std::string path = program.string();
  std::vector<char*> argv{path.data()};
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  sigaction(SIGPIPE, &previous, nullptr);
  posix_spawn_file_actions_destroy(&actions);
  close(output);
  close(errors[1]);
  Ended ended;
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << path;
    close(errors[0]);
    return ended;
  }
  char buffer[4096];
  for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;) {
    ended.errorOutput.append(buffer, static_cast<std::size_t>(got));
  }
  close(errors[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ended;
}

struct LostOutput {
  const char* name;
  const char* cause;
};

struct LostOutputCase {
  Program twin;
  LostOutput output;
};

void PrintTo(const LostOutputCase& c, std::ostream* out) {
  *out << c.twin.edition.name << " " << c.output.name;
}

std::vector<LostOutputCase> LostOutputCases() {
  std::vector<LostOutputCase> cases;
  for (const Program& twin : Programs()) {
    for (const LostOutput output :
         {LostOutput{"FullDisk", "No space left on device"}, LostOutput{"ReaderGone", "Broken pipe"}}) {
      cases.push_back({twin, output});
    }
  }
  return cases;
}

// Standard output on a full device, or on a pipe whose reader has gone (SIGPIPE ignored, so the write
// fails instead of killing the twin).
int LostOutputDescriptor(const LostOutput& output) {
  if (std::string_view(output.name) == "FullDisk") {
    return open("/dev/full", O_WRONLY);
  }
  int ends[2];
  if (pipe(ends) != 0) {
    return -1;
  }
  close(ends[0]);
  return ends[1];
}

class TwinLosingItsOutput : public testing::TestWithParam<LostOutputCase> {};

// The protocol is all a twin says; a reply that cannot be written ends it with status 1 and the cause.
TEST_P(TwinLosingItsOutput, EndsWithStatusOneAndTheCause) {
  const suite::Edition& edition = GetParam().twin.edition;
  if (TwinPath(edition).empty() || !std::filesystem::exists(TwinPath(edition))) {
    GTEST_SKIP() << edition.name << " is not built here";
  }
  const int output = LostOutputDescriptor(GetParam().output);
  ASSERT_GE(output, 0);
  const Ended ended = RunOnNoInput(TwinPath(edition), output);
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.errorOutput, std::string(edition.name) +
                                   ": cannot write to standard output: " + GetParam().output.cause + "\n");
}

INSTANTIATE_TEST_SUITE_P(Editions, TwinLosingItsOutput, testing::ValuesIn(LostOutputCases()),
                         [](const auto& test) {
                           return TestName(test.param.twin.edition.name) + "_" + test.param.output.name;
                         });

struct NoDisplay {
  const char* name;
  std::optional<std::string> display;  // the value of DISPLAY; none: unset
  const char* named;                   // how the message names it
};

struct NoDisplayCase {
  Program program;
  NoDisplay display;
};

void PrintTo(const NoDisplayCase& c, std::ostream* out) {
  *out << c.program.edition.name << " " << c.display.name;
}

std::vector<NoDisplayCase> NoDisplayCases() {
  std::vector<NoDisplayCase> cases;
  for (const Program& program : Programs()) {
    // A value with control characters would retitle and clear the terminal if it reached it raw.
    for (const NoDisplay& display : {NoDisplay{"Unset", std::nullopt, "(DISPLAY is not set)"},
                                     NoDisplay{"Unreachable", ":999", "\":999\""},
                                     NoDisplay{"ControlCharacters", ":9\x1B]0;owned\x07\x1B[2J\\",
                                               "\":9\\x1B]0;owned\\x07\\x1B[2J\\\\\""}}) {
      cases.push_back({program, display});
    }
  }
  return cases;
}

// How the programs' messages name the way without a display.
std::string WithoutDisplay(const suite::Edition& edition) {
  return "without a display, press its headless twin: vantrel press " + std::string(edition.name) +
         " create|bench (the twin itself: " + std::filesystem::canonical(TwinPath(edition)).string() +
         ", driven by its line protocol)";
}

class DesktopWithoutADisplay : public testing::TestWithParam<NoDisplayCase> {};

// One line that says what is missing and what to do, and status 1, rather than the toolkit's abort.
TEST_P(DesktopWithoutADisplay, SaysSoInOneLineAndEndsWithStatusOne) {
  const suite::Edition& edition = GetParam().program.edition;
  const std::filesystem::path program = DesktopPath(edition);
  if (program.empty() || !std::filesystem::exists(program)) {
    GTEST_SKIP() << edition.name << " is not built here";
  }
  const std::optional<std::string>& display = GetParam().display.display;
  const int output = open("/dev/null", O_WRONLY);
  ASSERT_GE(output, 0);
  const Ended ended = RunOnNoInput(
      program, output, {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", display ? "DISPLAY=" + *display : "DISPLAY"});
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.errorOutput, std::string(edition.name) + ": cannot open the display " +
                                   GetParam().display.named + ": set DISPLAY to a running X display; " +
                                   WithoutDisplay(edition) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Editions, DesktopWithoutADisplay, testing::ValuesIn(NoDisplayCases()),
                         [](const auto& test) {
                           return TestName(test.param.program.edition.name) + "_" + test.param.display.name;
                         });

class DesktopOnAnUnknownPlatform : public testing::TestWithParam<Program> {};

// A platform this Qt does not have is one line naming it and the ones it has, not Qt's five.
TEST_P(DesktopOnAnUnknownPlatform, SaysSoInOneLineAndEndsWithStatusOne) {
  const suite::Edition& edition = GetParam().edition;
  const std::filesystem::path program = DesktopPath(edition);
  if (program.empty() || !std::filesystem::exists(program)) {
    GTEST_SKIP() << edition.name << " is not built here";
  }
  const Ended ended = RunOnNoInput(program, open("/dev/null", O_WRONLY),
                                   {"QT_QPA_PLATFORM=bogus\x1B[2J", "DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(ended.status, 1);
  const std::string start =
      std::string(edition.name) +
      ": the Qt platform \"bogus\\x1B[2J\" named by QT_QPA_PLATFORM is not one this Qt has (it has: ";
  EXPECT_TRUE(ended.errorOutput.starts_with(start)) << ended.errorOutput;
  EXPECT_NE(ended.errorOutput.find("offscreen"), std::string::npos) << ended.errorOutput;
  EXPECT_TRUE(ended.errorOutput.ends_with("); " + WithoutDisplay(edition) + "\n")) << ended.errorOutput;
  EXPECT_EQ(std::count(ended.errorOutput.begin(), ended.errorOutput.end(), '\n'), 1) << ended.errorOutput;
}

INSTANTIATE_TEST_SUITE_P(Editions, DesktopOnAnUnknownPlatform, testing::ValuesIn(Programs()),
                         [](const auto& test) { return TestName(test.param.edition.name); });

// What a run wrote to its standard output, from a file made for it.
struct Answered {
  Ended ended;
  std::string output;
};

Answered RunWithArguments(const std::filesystem::path& program, std::vector<std::string> arguments) {
  std::string name = (std::filesystem::temp_directory_path() / "vantrel-desktop-XXXXXX").string();
  const int file = mkstemp(name.data());
  if (file < 0) {
    ADD_FAILURE() << "no file for the output";
    return {};
  }
  unlink(name.c_str());
  const int output = dup(file);
  Answered answered{
      RunOnNoInput(program, output, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, std::move(arguments)),
      {}};
  lseek(file, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t got; (got = read(file, buffer, sizeof buffer)) > 0;) {
    answered.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(file);
  return answered;
}

class DesktopAskedForHelp : public testing::TestWithParam<Program> {};

// --help and --version are answered before any window, so without a display too; the usage names the
// headless twin and the runner's press.
TEST_P(DesktopAskedForHelp, AnswersUsageAndVersionWithoutADisplay) {
  const suite::Edition& edition = GetParam().edition;
  const std::filesystem::path program = DesktopPath(edition);
  if (program.empty() || !std::filesystem::exists(program)) {
    GTEST_SKIP() << edition.name << " is not built here";
  }
  const std::string name(edition.name);
  for (const char* asked : {"--help", "-h"}) {
    const auto help = RunWithArguments(program, {asked});
    EXPECT_EQ(help.ended.status, 0) << asked << help.ended.errorOutput;
    EXPECT_EQ(help.ended.errorOutput, "") << asked;
    EXPECT_TRUE(help.output.starts_with("Usage: " + name + " [--help | --version]\n")) << help.output;
    EXPECT_NE(help.output.find("  vantrel press " + name + " create|bench\n"), std::string::npos)
        << help.output;
    EXPECT_NE(help.output.find("  " + std::filesystem::canonical(TwinPath(edition)).string() + "\n"),
              std::string::npos)
        << help.output;
  }
  const auto version = RunWithArguments(program, {"ignored", "--version"});
  EXPECT_EQ(version.ended.status, 0) << version.ended.errorOutput;
  EXPECT_EQ(version.output, name + " (Vantrel " VANTREL_VERSION ")\n");
}

INSTANTIATE_TEST_SUITE_P(Editions, DesktopAskedForHelp, testing::ValuesIn(Programs()),
                         [](const auto& test) { return TestName(test.param.edition.name); });

}  // namespace
}  // namespace reliability
