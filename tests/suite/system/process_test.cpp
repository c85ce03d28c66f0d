/*
 * Runs real children, mostly shell scripts, to check line-wise talk, deadlines, exits, inherited
 * state, peak memory and the ending of what a child leaves behind. A test usually gets its Process
 * from startShell, exchanges lines with it and collects the exit by wait or kill. Scripts print
 * the pids of their background jobs, which isGone then looks up. Where a test changes the runner's
 * own signals or environment, it does so around the start, when the child inherits them, and puts
 * them back before an assertion can leave the test.
 */
#include "suite/system/process.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace suite {
namespace {

using namespace std::chrono_literals;

// A failed start becomes an exception carrying the cause, so the test fails with that text. The
// Process is moved out of the variant, and the caller then owns the child.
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
  // The last output has no newline and still counts as a line; the end of output is reported only
  // by the next read.
  ASSERT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line);
  EXPECT_EQ(line, "no end");
  EXPECT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::EndOfOutput);
  const auto exit = process.wait(Clock::now() + 5s);
  ASSERT_TRUE(exit);
  // Ending by itself is not enough for exitedNormally: status 3 fails it, status 0 passes in a
  // later test.
  EXPECT_FALSE(exit->exitedNormally());
  EXPECT_EQ(exit->describe(), "exited with status 3");
  EXPECT_EQ(process.errorOutput(), "oops\n");
}

TEST(Process, TimesOutAndKills) {
  // With exec the sleep takes the shell's place, so the process killed is the sleep itself.
  auto process = startShell("exec sleep 30");
  std::string line;
  const auto before = Clock::now();
  EXPECT_EQ(process.readLine(line, Clock::now() + 100ms), Process::ReadStatus::Timeout);
  // A wait that reaches its deadline gives no exit and leaves the child running, so kill still has
  // one to collect.
  EXPECT_FALSE(process.wait(Clock::now() + 50ms));
  const auto exit = process.kill();
  EXPECT_EQ(exit.describe(), "killed by signal 9 (Killed)");
  EXPECT_LT(Clock::now() - before, 5s);
}

// Writing where no reader is left raises SIGPIPE, which by default ends the writing process.
// Waiting for the exit first makes sure that the reader is gone.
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
  // This second line shows that the script's check does find an open descriptor; without it,
  // "clean" could also mean that /proc is not there.
  ASSERT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line);
  EXPECT_EQ(line, "stdin");
}

// While SIGCHLD is ignored, the kernel discards the status of an ended child and waitpid finds
// nothing to collect. Status 3 must arrive all the same.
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
  // The child received its environment at the start, so the runner's can be cleaned up before its
  // output is read.
  unsetenv("VANTREL_TEST_KEPT");
  unsetenv("VANTREL_TEST_SET");
  ASSERT_TRUE(std::holds_alternative<Process>(started)) << std::get<std::string>(started);
  auto& process = std::get<Process>(started);
  std::string line;
  ASSERT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line);
  // One variable is inherited, one replaced and one added. Only the first = of an entry separates
  // name from value, hence "new=value".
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
  // The failure comes back from start itself as a text, not as a child that starts and then exits
  // with an error.
  const auto started = Process::start("/nonexistent/vantrel-twin");
  ASSERT_TRUE(std::holds_alternative<std::string>(started));
  EXPECT_EQ(std::get<std::string>(started),
            "cannot start /nonexistent/vantrel-twin: No such file or directory");
}

// Whether `pid` is gone, waiting a moment for the system to reap an orphan.
bool isGone(pid_t pid) {
  // Looks up to 200 times, 10 ms apart, so it gives up after about 2 seconds.
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string ignored;
    char state = 0;
    // The fields read are the pid, the name in parentheses and the state. Reading by blanks needs
    // a name without a space, as sleep and sh have. A file that cannot be read means the process
    // is gone, and a zombie (Z) counts as gone too.
    if (!(stat >> ignored >> ignored >> state) || state == 'Z') {
      return true;
    }
    usleep(10000);
  }
  return false;
}

TEST(Process, AnExitSeenWhileAChildStillHoldsTheOutputEndsTheWait) {
  // The background sleep inherits the shell's output and keeps it open, so the end of output would
  // come only after 30 seconds. The read has to notice the shell's exit instead.
  auto process = startShell("sleep 30 & echo $!; exit 0");
  std::string line;
  ASSERT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line);
  const pid_t left = std::stoi(line);
  const auto before = Clock::now();
  EXPECT_EQ(process.readLine(line, Clock::now() + 30s), Process::ReadStatus::ExitedHoldingOutput);
  EXPECT_LT(Clock::now() - before, 5s);
  const auto exit = process.wait(Clock::now() + 5s);
  ASSERT_TRUE(exit);
  EXPECT_TRUE(exit->exitedNormally());
  EXPECT_TRUE(isGone(left)) << "the child's sleep " << left << " outlived it";
}

TEST(Process, KillingEndsTheChildsProcessGroup) {
  // A shell running a script has no job control, so the background sleep stays in the child's
  // process group, where a kill of the group reaches it.
  auto process = startShell("sleep 30 & echo $!; exec sleep 30");
  std::string line;
  ASSERT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line);
  const pid_t left = std::stoi(line);
  // Timeout, not ExitedHoldingOutput: the child itself is still running when it is killed.
  EXPECT_EQ(process.readLine(line, Clock::now() + 100ms), Process::ReadStatus::Timeout);
  process.kill();
  EXPECT_TRUE(isGone(left)) << "the child's sleep " << left << " outlived it";
}

TEST(Process, WritingToAChildThatDoesNotReadEndsAtTheDeadline) {
  auto process = startShell("exec sleep 30");
  const auto before = Clock::now();
  // 1 MiB is far more than a pipe holds by default (64 KiB on Linux), so the write gets stuck part
  // way and only the deadline can end it.
  EXPECT_FALSE(process.write(std::string(1 << 20, 'x'), Clock::now() + 200ms));
  EXPECT_LT(Clock::now() - before, 5s);
}

TEST(Process, TheChildStartsWithEverySignalAtItsDefaultAndNoneBlocked) {
  // Ignored signals and the blocked mask both survive an exec, so without a reset at the start the
  // child would show SIGINT ignored and SIGUSR1 blocked.
  const auto previous = std::signal(SIGINT, SIG_IGN);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, &blocked, &mask);
  auto process = startShell("exec grep -E '^Sig(Ign|Blk)' /proc/self/status");
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  std::signal(SIGINT, previous);
  std::string line;
  ASSERT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line);
  EXPECT_EQ(line, "SigBlk:\t0000000000000000");
  ASSERT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line);
  // The C library keeps its own two real-time signals (32 and 33) ignored across the exec.
  EXPECT_TRUE(line.starts_with("SigIgn:\t")) << line;
  // The hexadecimal digits begin after the 8 characters of "SigIgn:" and its tab. Bit n-1 stands
  // for signal n, so the mask keeps signals 1 to 31 and leaves out 32 and 33; an ignored SIGINT
  // (2) would show as 0x2.
  EXPECT_EQ(std::stoull(line.substr(8), nullptr, 16) & 0x7fffffffu, 0u) << line;
}

// Only readLine runs on the small stack, so a large local buffer in it would overflow here. The
// thread writes to `reading`, which may be looked at only after the join.
TEST(Process, ReadsOnASmallStack) {
  auto process = startShell("echo hello");
  struct Call {
    Process* process;
    std::string line;
    Process::ReadStatus status = Process::ReadStatus::Timeout;
  } reading{&process, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // As under ulimit -s 64.
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* data) -> void* {
                  auto& call = *static_cast<Call*>(data);
                  call.status = call.process->readLine(call.line, Clock::now() + 5s);
                  return nullptr;
                },
                &reading),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(reading.status, Process::ReadStatus::Line);
  EXPECT_EQ(reading.line, "hello");
}

// The system reports a missing interpreter with the same error as a missing script, which would
// blame a file that exists. The message names the interpreter without its argument -x.
TEST(Process, AScriptsMissingInterpreterIsNamed) {
  std::string folder = (std::filesystem::temp_directory_path() / "vantrel-process-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string script = std::string(folder) + "/twin";
  std::ofstream(script) << "#!/nonexistent/interpreter -x\necho never\n";
  chmod(script.c_str(), 0700);
  const auto started = Process::start(script);
  // The script is needed only for the start; removing it here leaves nothing behind if an
  // assertion fails.
  unlink(script.c_str());
  rmdir(folder.c_str());
  ASSERT_TRUE(std::holds_alternative<std::string>(started));
  EXPECT_EQ(std::get<std::string>(started),
            "cannot start " + script + ": its interpreter /nonexistent/interpreter is missing");
}

TEST(Process, ThePeakMemoryIsTheChildsOwnNotTheRunners) {
  // Resident in the runner while it starts the child, which shares its memory until exec.
  constexpr std::size_t kRunnerBytes = std::size_t{256} << 20;
  // Writing a 1 to each byte makes the pages resident; memory merely reserved would not count.
  std::vector<char> resident(kRunnerBytes, 1);
  auto process = startShell("read -r line; echo \"$line\"; read -r line");
  ASSERT_TRUE(process.write("go\n", Clock::now() + 5s));
  std::string line;
  ASSERT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line);
  // The echoed line proves that the shell is past its exec, and it now waits in its second read,
  // so the peak is noted from a live child. Closing the input ends that read and lets the shell
  // exit.
  process.notePeakResident();
  process.closeInput();
  const auto exit = process.wait(Clock::now() + 5s);
  ASSERT_TRUE(exit);
  EXPECT_GT(exit->peakResidentKiB, 0);
  // The limit is 32768 KiB, while the runner's block alone is 262144 KiB, so a peak taken over
  // from the runner cannot pass.
  EXPECT_LT(exit->peakResidentKiB, 32 * 1024) << "ru_maxrss " << exit->usage.ru_maxrss << " KiB";
  EXPECT_EQ(resident[kRunnerBytes / 2], 1);
}

// A process in a session of its own is out of reach of the child's group; it is the runner's child once
// its parent has gone, and ends with the child, whether the child exits or is killed.
TEST(Process, WhatTheChildLeavesInASessionOfItsOwnEndsWithIt) {
  Process::endWhatChildrenLeave();
  const struct {
    const char* name;
    const char* script;
    bool killed;
  } cases[] = {
      {"left by a child that exits", "setsid sleep 600 </dev/null >/dev/null 2>&1 & echo $!; exit 0", false},
      {"left by a child that is killed",
       "setsid sleep 600 </dev/null >/dev/null 2>&1 & echo $!; exec sleep 30", true},
      {"with a child of its own",
       "setsid sh -c 'sleep 600 </dev/null >/dev/null 2>&1 & echo $!; wait' 2>/dev/null & echo $!; "
       "exec sleep 30",
       true},
  };
  for (const auto& c : cases) {
    auto process = startShell(c.script);
    std::vector<pid_t> left;
    std::string line;
    // In the nested case two pids arrive, that of the shell in its own session and that of its
    // sleep, in either order; both must be gone.
    const auto lines = std::string_view(c.name) == "with a child of its own" ? 2 : 1;
    for (int i = 0; i < lines; ++i) {
      ASSERT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line) << c.name;
      left.push_back(std::stoi(line));
    }
    if (c.killed) {
      process.kill();
    } else {
      ASSERT_TRUE(process.wait(Clock::now() + 5s)) << c.name;
    }
    for (const pid_t pid : left) {
      EXPECT_TRUE(isGone(pid)) << c.name << ": " << pid << " outlived the child";
      // Reaped, not left a zombie of the runner's.
      EXPECT_EQ(::kill(pid, 0), -1) << c.name << ": " << pid;
    }
  }
}

// A child the process had before it asked, a shell's background job before its exec, is none of a run's.
TEST(Process, AChildFromBeforeIsNoStray) {
  // Works in a forked copy, since endWhatChildrenLeave acts on the whole process and an earlier
  // test may have called it in the runner. Here a child can surely exist before the first call.
  const pid_t apart = fork();
  ASSERT_GE(apart, 0);
  if (apart == 0) {
    const pid_t before = fork();
    if (before == 0) {
      execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
      _exit(127);
    }
    Process::endWhatChildrenLeave();
    {
      auto process = startShell("exit 0");
      process.wait(Clock::now() + 5s);
    }
    // Signal 0 also succeeds for a zombie, so waitpid must add its 0, which means that the child
    // has not ended. The block above has already destroyed the Process, so its cleanup is over.
    const bool alive = ::kill(before, 0) == 0 && waitpid(before, nullptr, WNOHANG) == 0;
    ::kill(before, SIGKILL);
    waitpid(before, nullptr, 0);
    // An assertion failing in the copy would not reach the runner, so the result travels as the
    // exit status. _exit skips the exit handlers and buffers copied from the runner.
    _exit(alive ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(apart, &status, 0), apart);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child from before was ended";
}

// A script that starts the program without exec is the program's parent: the peak is the tree's.
TEST(Process, ThePeakMemoryIsThatOfTheChildsWholeTree) {
  // The inner shell holds 40000000 bytes in a variable; tr turns the zero bytes into letters
  // because a shell variable cannot hold them. The final exit 0 keeps the outer shell as a parent
  // instead of letting it become the inner one.
  auto process = startShell(
      "sh -c 'held=$(head -c 40000000 /dev/zero | tr \\\\000 a); echo ready; read -r line; echo ${#held}'; "
      "exit 0");
  std::string line;
  ASSERT_EQ(process.readLine(line, Clock::now() + 30s), Process::ReadStatus::Line);
  ASSERT_EQ(line, "ready");
  // Noted while the inner shell waits in its read, with the variable still held.
  process.notePeakResident();
  ASSERT_TRUE(process.write("go\n", Clock::now() + 5s));
  ASSERT_EQ(process.readLine(line, Clock::now() + 5s), Process::ReadStatus::Line);
  EXPECT_EQ(line, "40000000");
  process.closeInput();
  const auto exit = process.wait(Clock::now() + 5s);
  ASSERT_TRUE(exit);
  // 40000000 bytes are about 39062 KiB, just above the 38912 KiB asked for; the outer shell alone
  // would stay far below.
  EXPECT_GT(exit->peakResidentKiB, 38 * 1024);
}

TEST(Process, DroppingARunningChildReapsIt) {
  pid_t pid = 0;
  {
    auto process = startShell("exec sleep 30");
    // The pid is kept because the Process is destroyed at the end of the block. A zombie would
    // still answer signal 0, so the -1 below shows that the child was reaped as well as ended.
    pid = process.pid();
  }
  EXPECT_EQ(::kill(pid, 0), -1);
}

}  // namespace
}  // namespace suite
