#include "suite/system/atomic_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "suite/system/interrupt.h"
#include "tests/support/fake_twins.h"

namespace suite {
namespace {

// A file that cannot be opened reads as an empty string. On a FIFO this blocks until a writer
// opens it and returns once the last writer has closed it.
std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts direct entries of any kind, so a symbolic link or a FIFO is one too; "." and ".." are not
// counted.
std::size_t filesIn(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

class ExportFileTest : public ::testing::Test {
 protected:
  testing::FakeTwinDir dir_;  // a temporary folder of our own
  // Stays empty unless the destination is standard output.
  std::ostringstream standardOutput_;
};

TEST_F(ExportFileTest, CommitReplacesTheFileWhole) {
  const auto path = dir_.path() / "bench.json";
  std::ofstream(path) << "old";
  auto created = AtomicFile::create(path.string());
  ASSERT_TRUE(std::holds_alternative<AtomicFile>(created)) << std::get<std::string>(created);
  auto& file = std::get<AtomicFile>(created);
  EXPECT_EQ(contentOf(path), "old");    // untouched until the commit
  EXPECT_EQ(filesIn(dir_.path()), 1u);  // nor is anything made before it
  EXPECT_EQ(file.commit("new", standardOutput_), "");
  EXPECT_EQ(contentOf(path), "new");
  EXPECT_EQ(filesIn(dir_.path()), 1u);
  // Readable by others as any new file is, not only by its owner as a temporary file is made.
  const auto permissions = std::filesystem::status(path).permissions();
  EXPECT_NE(permissions & std::filesystem::perms::owner_read, std::filesystem::perms::none);
  EXPECT_EQ(standardOutput_.str(), "");
}

TEST_F(ExportFileTest, DroppedUncommittedItLeavesNothingBehind) {
  const auto path = dir_.path() / "bench.csv";
  std::ofstream(path) << "old";
  {
    auto created = AtomicFile::create(path.string());
    ASSERT_TRUE(std::holds_alternative<AtomicFile>(created));
    auto moved = std::move(std::get<AtomicFile>(created));
    EXPECT_EQ(filesIn(dir_.path()), 1u);
  }
  EXPECT_EQ(contentOf(path), "old");
  EXPECT_EQ(filesIn(dir_.path()), 1u);
}

// Nothing is made until a commit, and a commit leaves only its file, however many are waiting.
TEST_F(ExportFileTest, ManyFilesWaitingMakeNothingUntilEachIsCommitted) {
  constexpr std::size_t kFiles = 40;
  std::vector<AtomicFile> files;
  for (std::size_t i = 0; i < kFiles; ++i) {
    auto created = AtomicFile::create((dir_.path() / ("export" + std::to_string(i) + ".json")).string());
    ASSERT_TRUE(std::holds_alternative<AtomicFile>(created)) << std::get<std::string>(created);
    files.push_back(std::get<AtomicFile>(std::move(created)));
  }
  EXPECT_EQ(filesIn(dir_.path()), 0u);
  for (std::size_t i = 0; i < kFiles; ++i) {
    EXPECT_EQ(files[i].commit("export " + std::to_string(i), standardOutput_), "");
    EXPECT_EQ(filesIn(dir_.path()), i + 1);
  }
  EXPECT_EQ(contentOf(dir_.path() / "export39.json"), "export 39");
}

TEST_F(ExportFileTest, DashIsStandardOutput) {
  auto created = AtomicFile::create("-");
  ASSERT_TRUE(std::holds_alternative<AtomicFile>(created));
  EXPECT_TRUE(std::get<AtomicFile>(created).toStandardOutput());
  EXPECT_EQ(std::get<AtomicFile>(created).commit("{}\n", standardOutput_), "");
  EXPECT_EQ(standardOutput_.str(), "{}\n");
  EXPECT_EQ(filesIn(dir_.path()), 0u);
  // The runner's own standard output by another name goes through the stream as well, in order.
  auto named = AtomicFile::create("/dev/stdout");
  ASSERT_TRUE(std::holds_alternative<AtomicFile>(named)) << std::get<std::string>(named);
  EXPECT_TRUE(std::get<AtomicFile>(named).toStandardOutput());
}

TEST_F(ExportFileTest, APathThatCannotBeWrittenIsToldAtOnce) {
  // A missing parent folder, a folder itself, and a folder with a trailing slash, which is what
  // appending "" gives. All must fail in create, before there is any content to lose.
  for (const auto& path :
       {(dir_.path() / "none" / "x.json").string(), dir_.path().string(), (dir_.path() / "").string()}) {
    const auto created = AtomicFile::create(path);
    ASSERT_TRUE(std::holds_alternative<std::string>(created)) << path;
    EXPECT_TRUE(std::get<std::string>(created).starts_with("cannot write " + path + ": "))
        << std::get<std::string>(created);
  }
}

TEST_F(ExportFileTest, ASymbolicLinkIsFollowedAndStays) {
  const auto real = dir_.path() / "real.txt";
  std::ofstream(real) << "old";
  const auto link = dir_.path() / "link.json";
  // The target is relative, so it has to be resolved against the link's folder, not the working
  // directory.
  std::filesystem::create_symlink("real.txt", link);
  auto created = AtomicFile::create(link.string());
  ASSERT_TRUE(std::holds_alternative<AtomicFile>(created)) << std::get<std::string>(created);
  EXPECT_EQ(std::get<AtomicFile>(created).commit("new", standardOutput_), "");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(contentOf(real), "new");
  EXPECT_EQ(filesIn(dir_.path()), 2u);
}

TEST_F(ExportFileTest, AFifoIsWrittenInPlace) {
  const auto fifo = dir_.path() / "export.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string read;
  // Opening one end of a FIFO blocks until the other end is opened, so the reader needs its own
  // thread.
  std::thread reader([&] { read = contentOf(fifo); });
  auto created = AtomicFile::create(fifo.string());
  ASSERT_TRUE(std::holds_alternative<AtomicFile>(created)) << std::get<std::string>(created);
  EXPECT_EQ(std::get<AtomicFile>(created).commit("through the fifo", standardOutput_), "");
  // The reader returns only at end of file while `created` is still alive, so the commit itself
  // must close the write end or this join would hang. It also makes `read` ready to look at.
  reader.join();
  EXPECT_EQ(read, "through the fifo");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(filesIn(dir_.path()), 1u);
}

// A FIFO that no reader opens is waited for, but not for ever, and not against a second interrupt.
TEST_F(ExportFileTest, AFifoWithNoReaderFailsAtTheDeadline) {
  const auto fifo = dir_.path() / "export.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto created = AtomicFile::create(fifo.string(), std::chrono::milliseconds(200));
  ASSERT_TRUE(std::holds_alternative<AtomicFile>(created)) << std::get<std::string>(created);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(std::get<AtomicFile>(created).commit("nobody reads", standardOutput_),
            "cannot write " + fifo.string() + ": no reader opened it within 0.2 s");
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(ExportFileTest, AFifosWaitForAReaderEndsAtTheSecondInterrupt) {
  const auto fifo = dir_.path() / "export.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto created = AtomicFile::create(fifo.string(), std::chrono::minutes(5));
  ASSERT_TRUE(std::holds_alternative<AtomicFile>(created)) << std::get<std::string>(created);
  const InterruptScope interrupts;
  // Apart in time, so that the second is not merged into the first while both are held.
  std::thread signaller([] {
    for (int i = 0; i < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ::kill(getpid(), SIGUSR1);
    }
  });
  const auto before = std::chrono::steady_clock::now();
  const auto cause = std::get<AtomicFile>(created).commit("nobody reads", standardOutput_);
  signaller.join();
  EXPECT_EQ(cause, "cannot write " + fifo.string() + ": interrupted while it waited for a reader");
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
  EXPECT_EQ(interruptSignal(), SIGUSR1);
}

TEST_F(ExportFileTest, AnOpenDescriptorAndADeviceAreWrittenInPlace) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  auto created = AtomicFile::create("/dev/fd/" + std::to_string(ends[1]));
  ASSERT_TRUE(std::holds_alternative<AtomicFile>(created)) << std::get<std::string>(created);
  EXPECT_EQ(std::get<AtomicFile>(created).commit("piped", standardOutput_), "");
  close(ends[1]);
  char buffer[16] = {};
  // Five bytes fit in the pipe's buffer, so one thread can commit first and read afterwards. The
  // zeroed buffer ends the text for the comparison below.
  EXPECT_EQ(::read(ends[0], buffer, sizeof buffer), 5);
  close(ends[0]);
  EXPECT_EQ(std::string(buffer), "piped");

  auto device = AtomicFile::create("/dev/null");
  ASSERT_TRUE(std::holds_alternative<AtomicFile>(device)) << std::get<std::string>(device);
  EXPECT_EQ(std::get<AtomicFile>(device).commit("gone", standardOutput_), "");
  // Still a device: the commit did not put a regular file in its place.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST_F(ExportFileTest, ANameOfTheLongestLengthGetsATemporaryFileWithinIt) {
  // Linux file systems commonly allow 255 bytes in a name. A suffix added to the target's name
  // would have 7 bytes left in the first case and none in the second.
  for (const std::size_t length : {248u, 255u}) {
    const auto path = dir_.path() / std::string(length, 'n');
    auto created = AtomicFile::create(path.string());
    ASSERT_TRUE(std::holds_alternative<AtomicFile>(created)) << std::get<std::string>(created);
    EXPECT_EQ(std::get<AtomicFile>(created).commit("long", standardOutput_), "");
    EXPECT_EQ(contentOf(path), "long");
  }
}

// One name longer than the file system takes is told before anything runs, not at the commit.
TEST_F(ExportFileTest, ANameTooLongIsToldAtOnce) {
  const auto path = dir_.path() / std::string(256, 'n');
  auto created = AtomicFile::create(path.string());
  ASSERT_TRUE(std::holds_alternative<std::string>(created));
  EXPECT_EQ(std::get<std::string>(created), "cannot write " + path.string() + ": File name too long");
}

// The file replaced keeps its permissions and its owner: a private file stays private.
TEST_F(ExportFileTest, TheReplacedFileKeepsItsModeAndOwner) {
  const auto path = dir_.path() / "private.json";
  std::ofstream(path) << "old";
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  auto created = AtomicFile::create(path.string());
  ASSERT_TRUE(std::holds_alternative<AtomicFile>(created)) << std::get<std::string>(created);
  EXPECT_EQ(std::get<AtomicFile>(created).commit("new", standardOutput_), "");
  EXPECT_EQ(contentOf(path), "new");
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
  }
}

// A file the user may not write is not replaced, though its folder would let a new file take its name.
TEST_F(ExportFileTest, AFileTheUserMayNotWriteIsRefused) {
  const auto path = dir_.path() / "read-only.json";
  std::ofstream(path) << "old";
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  // Root may write any file; the check is made as a user who may not.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(3);
    }
    if (::access(dir_.path().c_str(), X_OK) != 0) {
      _exit(4);
    }
    auto created = AtomicFile::create(path.string());
    const auto* cause = std::get_if<std::string>(&created);
    _exit(cause != nullptr && *cause == "cannot write " + path.string() + ": Permission denied" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 4) {
    GTEST_SKIP() << "the temporary folder is out of reach of the user without root";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(contentOf(path), "old");
}

TEST_F(ExportFileTest, AFailedCommitRemovesItsTemporaryFileAtOnce) {
  const auto path = dir_.path() / "big.json";
  auto created = AtomicFile::create(path.string());
  ASSERT_TRUE(std::holds_alternative<AtomicFile>(created));
  // A file size limit stands in for a full disk.
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  // By default SIGXFSZ ends the process at the limit; ignored, it lets the write fail with EFBIG,
  // "File too large".
  const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  // Lowering just the soft limit lets the process raise it again without privileges.
  small.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &small);
  const auto cause = std::get<AtomicFile>(created).commit("more than four bytes", standardOutput_);
  // Restored before the expectations, since the test's own output may go to a file under the same
  // limit.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousSignal);
  EXPECT_TRUE(cause.starts_with("cannot write " + path.string() + ": File too large")) << cause;
  // `created` has not been destroyed yet, so it was the failed commit that removed the file.
  EXPECT_EQ(filesIn(dir_.path()), 0u);
}

// Limits the size of the files this process writes to `bytes`, so that a larger commit fails; a write past
// it raises `signal` instead of SIGXFSZ, as if that signal had come in the middle of the commit.
void failWritesPastAndSignal(rlim_t bytes, int signal) {
  static int raised = 0;
  raised = signal;
  std::signal(SIGXFSZ, [](int) { std::raise(raised); });
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

// The parameter is the number of the signal that ends the child.
class SignalledExport : public ExportFileTest, public ::testing::WithParamInterface<int> {};

// A runner ended by a signal in the middle of a commit, as outside a bench's interrupt handling: the signal
// waits until the temporary file is gone, then ends the runner as it would have; the earlier commits of
// many files waiting stay whole.
TEST_P(SignalledExport, DuringACommitLeavesNoTemporaryFile) {
  constexpr std::size_t kFiles = 20;
  const auto path = [&](std::size_t i) { return dir_.path() / ("export" + std::to_string(i) + ".json"); };
  std::ofstream(path(kFiles - 1)) << "old";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT's
    std::vector<AtomicFile> files;
    for (std::size_t i = 0; i < kFiles; ++i) {
      auto created = AtomicFile::create(path(i).string());
      if (!std::holds_alternative<AtomicFile>(created)) {
        _exit(1);
      }
      files.push_back(std::get<AtomicFile>(std::move(created)));
    }
    for (std::size_t i = 0; i + 1 < kFiles; ++i) {
      if (!files[i].commit("whole", standardOutput_).empty()) {
        _exit(1);
      }
    }
    failWritesPastAndSignal(4, GetParam());
    files.back().commit("more than four bytes", standardOutput_);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), GetParam());
  EXPECT_EQ(filesIn(dir_.path()), kFiles);
  for (std::size_t i = 0; i + 1 < kFiles; ++i) {
    EXPECT_EQ(contentOf(path(i)), "whole") << i;
  }
  EXPECT_EQ(contentOf(path(kFiles - 1)), "old");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledExport,
                         ::testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

TEST(SameFile, ByPathAndByInode) {
  testing::FakeTwinDir dir;
  const auto file = dir.path() / "bench.json";
  std::ofstream(file) << "{}";
  std::filesystem::create_symlink(file, dir.path() / "link.json");
  std::filesystem::create_hard_link(file, dir.path() / "hard.json");
  EXPECT_TRUE(sameFile(file.string(), (dir.path() / "link.json").string()));
  EXPECT_TRUE(sameFile(file.string(), (dir.path() / "hard.json").string()));
  EXPECT_TRUE(sameFile(file.string(), (dir.path() / "." / "bench.json").string()));
  EXPECT_TRUE(sameFile((dir.path() / "new.json").string(), (dir.path() / "." / "new.json").string()));
  EXPECT_FALSE(sameFile(file.string(), (dir.path() / "new.json").string()));
  EXPECT_TRUE(sameFile("-", "-"));
  EXPECT_TRUE(sameFile("-", "/dev/stdout"));
  // Links to a file not there yet, and a chain of them, lead to it.
  std::filesystem::create_symlink("missing.json", dir.path() / "dangling.json");
  std::filesystem::create_symlink("dangling.json", dir.path() / "chain.json");
  EXPECT_TRUE(sameFile((dir.path() / "missing.json").string(), (dir.path() / "dangling.json").string()));
  EXPECT_TRUE(sameFile((dir.path() / "chain.json").string(), (dir.path() / "missing.json").string()));
  EXPECT_FALSE(sameFile((dir.path() / "chain.json").string(), file.string()));
}

// Standard input and standard output are two streams; a path is compared as sameFile compares it.
TEST(ReplacesInput, StandardInputIsNotStandardOutput) {
  testing::FakeTwinDir dir;
  const auto file = dir.path() / "bench.json";
  std::ofstream(file) << "{}";
  std::filesystem::create_symlink(file, dir.path() / "link.json");
  EXPECT_TRUE(replacesInput(file.string(), (dir.path() / "link.json").string()));
  EXPECT_FALSE(replacesInput(file.string(), (dir.path() / "other.json").string()));
  EXPECT_FALSE(replacesInput("-", "-"));
  EXPECT_FALSE(replacesInput("-", (dir.path() / "other.json").string()));
}

TEST(SharedExportPath, OneFileForTwoExportsIsFound) {
  EXPECT_EQ(sharedExportPath({{"--export-json", "a.json"}, {"--export-csv", "a.csv"}}), "");
  // The paths need not be spelled alike; the message takes the first spelling.
  EXPECT_EQ(sharedExportPath({{"--export-json", "same.out"}, {"--export-csv", "./same.out"}}),
            "--export-json and --export-csv both write same.out; give each its own file");
  // The two that clash are not neighbours, so comparing adjacent entries would not be enough.
  EXPECT_EQ(sharedExportPath({{"--export-json", "-"}, {"--chart", "x.svg"}, {"--export-csv", "-"}}),
            "--export-json and --export-csv both write to standard output; give each its own file");
}

}  // namespace
}  // namespace suite
