#include "suite/system/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "tests/support/fake_twins.h"

namespace suite {
namespace {

constexpr std::size_t kLimit = 1024;

// What reading `file` gave: its content, or "fault: MESSAGE".
std::string outcome(const std::variant<std::string, InputFault>& read) {
  if (const auto* fault = std::get_if<InputFault>(&read)) {
    return "fault: " + fault->message();
  }
  return std::get<std::string>(read);
}

class InputFileTest : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& name, const std::string& content) const {
    const auto file = dir_.path() / name;
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

  testing::FakeTwinDir dir_;  // a temporary folder of our own
};

TEST_F(InputFileTest, ReadsARegularFileWholeUpToTheLimit) {
  const std::string full(kLimit, 'x');
  EXPECT_EQ(outcome(readInputFile(write("full", full), kLimit)), full);
  EXPECT_EQ(outcome(readInputFile(write("empty", ""), kLimit)), "");
  const std::string bytes("a\0b\r\n", 5);
  EXPECT_EQ(outcome(readInputFile(write("bytes", bytes), kLimit)), bytes);
  // Through a link, the file at its end.
  std::filesystem::create_symlink(dir_.path() / "full", dir_.path() / "link");
  EXPECT_EQ(outcome(readInputFile(dir_.path() / "link", kLimit)), full);
}

// Each refusal names the input as given and why, at once: nothing waits for a writer, nothing reads on.
TEST_F(InputFileTest, RefusesWhatIsNoRegularFileOfTheLimitNamingItAndWhy) {
  const auto large = write("large", std::string(kLimit + 1, 'x'));
  const auto folder = dir_.path() / "folder.toml";
  std::filesystem::create_directory(folder);
  const auto fifo = dir_.path() / "fifo.toml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(folder, dir_.path() / "to-folder");
  std::filesystem::create_symlink(dir_.path() / "none", dir_.path() / "dangling");
  const struct {
    std::filesystem::path file;
    std::size_t limit;
    std::string reason;
  } cases[] = {
      {large, kLimit, "is larger than 1 KiB"},
      {large, 1000, "is larger than 1000 bytes"},
      {large, 1, "is larger than 1 byte"},
      {large, 0, "is larger than 0 bytes"},
      {folder, kLimit, "is a folder"},
      {dir_.path() / "to-folder", kLimit, "is a folder"},
      {fifo, kLimit, "is not a regular file"},
      {"/dev/zero", 1024 * 1024, "is not a regular file"},
      {"/dev/null", kLimit, "is not a regular file"},
      {dir_.path() / "none", kLimit, "cannot be read: No such file or directory"},
      {dir_.path() / "dangling", kLimit, "cannot be read: No such file or directory"},
      {dir_.path() / "large/below", kLimit, "cannot be read: Not a directory"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(readInputFile(c.file, c.limit)), "fault: " + c.file.string() + ": " + c.reason);
  }
}

// A file whose size says less than it holds, as those of /proc say 0, is read no further than the limit.
TEST_F(InputFileTest, ReadsNoFurtherThanTheLimitWhateverTheSizeSaid) {
  if (!std::filesystem::exists("/proc/self/status")) {
    GTEST_SKIP() << "no /proc";
  }
  EXPECT_EQ(outcome(readInputFile("/proc/self/status", 16)),
            "fault: /proc/self/status: is larger than 16 bytes");
  EXPECT_NE(outcome(readInputFile("/proc/self/status", 1024 * 1024)).find("VmHWM"), std::string::npos);
}

// Standard input as a pipe: read to its end, with the same limit.
TEST(StandardInput, ReadsToItsEndWithinTheLimit) {
  const auto fromPipe = [](const std::string& written, std::size_t limit) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    EXPECT_EQ(::write(ends[1], written.data(), written.size()), static_cast<ssize_t>(written.size()));
    ::close(ends[1]);
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
    const auto read = outcome(readStandardInput(limit));
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    return read;
  };
  EXPECT_EQ(fromPipe("{\"a\": 1}\n", kLimit), "{\"a\": 1}\n");
  EXPECT_EQ(fromPipe("", kLimit), "");
  EXPECT_EQ(fromPipe(std::string(kLimit + 1, 'x'), kLimit), "fault: standard input: is larger than 1 KiB");
}

}  // namespace
}  // namespace suite
