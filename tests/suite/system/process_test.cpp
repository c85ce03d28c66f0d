#include "suite/system/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace suite {
namespace {

using namespace std::chrono_literals;

Process startShell(const std::string& script) {
  const std::vector<std::string> arguments{"-c", script};
  auto started = Process::start("/bin/sh", arguments);
  if (auto* cause = std::get_if<std::string>(&started)) {
    throw std::runtime_error(*cause);
  }
  return std::move(std::get<Process>(started));
}

TEST(Process, TalksLineByLineAndCollectsTheExit) {
  auto process = startShell("read -r word; echo \"got $word\"; echo oops >&2; printf 'no end'; exit 3");
  ASSERT_TRUE(process.write("hello\n", Clock::now() + 5s));
  std::string line;
  ASSERT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line);
  EXPECT_EQ(line, "got hello");
  ASSERT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line);
  EXPECT_EQ(line, "no end");
  EXPECT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::EndOfOutput);
  const auto exit = process.wait(Clock::now() + 5s);
  ASSERT_TRUE(exit);
  EXPECT_FALSE(exit->exitedNormally());
  EXPECT_EQ(exit->describe(), "exited with status 3");
  EXPECT_EQ(process.errorOutput(), "oops\n");
}

TEST(Process, TimesOutAndKills) {
  auto process = startShell("exec sleep 30");
  std::string line;
  const auto before = Clock::now();
  EXPECT_EQ(process.readLine(line, Clock::now() + 100ms), Process::ReadStatus::Timeout);
  EXPECT_FALSE(process.wait(Clock::now() + 50ms));
  const auto exit = process.kill();
  EXPECT_EQ(exit.describe(), "killed by signal 9 (Killed)");
  EXPECT_LT(Clock::now() - before, 5s);
}

TEST(Process, WritingToAnEndedChildFailsInsteadOfEndingTheRunner) {
  auto process = startShell("exit 0");
  ASSERT_TRUE(process.wait(Clock::now() + 5s));
  EXPECT_FALSE(process.write(std::string(1 << 20, 'x'), Clock::now() + 5s));
}

TEST(Process, ChildInheritsNoOtherDescriptor) {
  const int leaked = dup(STDOUT_FILENO);  // without close-on-exec
  ASSERT_GE(leaked, 3);
  auto process =
      startShell("if [ -e /proc/self/fd/" + std::to_string(leaked) +
                 " ]; then echo leaked; else echo clean; fi; [ -e /proc/self/fd/0 ] && echo stdin");
  close(leaked);
  std::string line;
  ASSERT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line);
  EXPECT_EQ(line, "clean");
  ASSERT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line);
  EXPECT_EQ(line, "stdin");
}

TEST(Process, CollectsTheExitOfAChildEvenWhenSigchldWasIgnored) {
  const auto previous = std::signal(SIGCHLD, SIG_IGN);
  auto process = startShell("exit 3");
  const auto exit = process.wait(Clock::now() + 5s);
  std::signal(SIGCHLD, previous);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->describe(), "exited with status 3");
}

TEST(Process, EnvironmentEntriesAreSetOverTheRunnersOwn) {
  setenv("VANTREL_TEST_KEPT", "kept", 1);
  setenv("VANTREL_TEST_SET", "inherited", 1);
  const std::vector<std::string> arguments{"-c",
                                           "echo \"$VANTREL_TEST_KEPT $VANTREL_TEST_SET $VANTREL_TEST_NEW\""};
  const std::vector<std::string> environment{"VANTREL_TEST_SET=own", "VANTREL_TEST_NEW=new=value"};
  auto started = Process::start("/bin/sh", arguments, {}, environment);
  unsetenv("VANTREL_TEST_KEPT");
  unsetenv("VANTREL_TEST_SET");
  ASSERT_TRUE(std::holds_alternative<Process>(started)) << std::get<std::string>(started);
  auto& process = std::get<Process>(started);
  std::string line;
  ASSERT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line);
  EXPECT_EQ(line, "kept own new=value");
  // Set once: the inherited value is gone, not merely shadowed.
  const std::vector<std::string> count{"-c", "env | grep -c '^VANTREL_TEST_SET='"};
  setenv("VANTREL_TEST_SET", "inherited", 1);
  auto counted = Process::start("/bin/sh", count, {}, environment);
  unsetenv("VANTREL_TEST_SET");
  auto& counter = std::get<Process>(counted);
  ASSERT_EQ(counter.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line);
  EXPECT_EQ(line, "1");
}

TEST(Process, AMissingProgramIsACause) {
  const auto started = Process::start("/nonexistent/vantrel-twin");
  ASSERT_TRUE(std::holds_alternative<std::string>(started));
  EXPECT_EQ(std::get<std::string>(started),
            "cannot start /nonexistent/vantrel-twin: No such file or directory");
}

TEST(Process, DroppingARunningChildReapsIt) {
  pid_t pid = 0;
  {
    auto process = startShell("exec sleep 30");
    pid = process.pid();
  }
  EXPECT_EQ(::kill(pid, 0), -1);
}

}  // namespace
}  // namespace suite
