// The label a bench is recorded under by default: the current folder's git commit, "+dirty" when its
// tree has changes, none outside a repository.
#include "suite/history/git_label.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/command_output.h"
#include "tests/support/fake_twins.h"

namespace suite {
namespace {

// Runs in `folder` while it lives, and goes back to where the test was.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

TEST(GitLabel, IsTheCommitWithItsTreesChanges) {
  testing::FakeTwinDir folder;
  const auto repository = folder.path() / "repository";
  std::filesystem::create_directory(repository);
  const InFolder inside(repository);
  // Outside a repository, no label (when the temporary folder lies inside one, that case is left out).
  const auto git = "git -c user.name=vantrel -c user.email=vantrel@example.org -c init.defaultBranch=main ";
  if (support::RunCommand(std::string(git) + "-C '" + repository.string() + "' rev-parse 2>/dev/null")
          .status != 0) {
    EXPECT_EQ(gitLabel(), std::nullopt);
  }
  ASSERT_EQ(support::RunCommand(std::string(git) + "init -q").status, 0);
  EXPECT_EQ(gitLabel(), std::nullopt);  // a repository without a commit
  std::ofstream(repository / "file.txt") << "one\n";
  ASSERT_EQ(support::RunCommand(std::string(git) + "add file.txt && " + git + "commit -q -m one").status, 0);
  const auto head = support::RunCommand("git rev-parse HEAD").text;
  const std::string commit = head.substr(0, head.find('\n'));
  EXPECT_EQ(gitLabel(), commit);
  std::ofstream(repository / "file.txt") << "two\n";
  EXPECT_EQ(gitLabel(), commit + "+dirty");
  std::ofstream(repository / "new.txt") << "new\n";
  EXPECT_EQ(gitLabel(), commit + "+dirty");
  // git that takes too long to answer gives no label rather than hold up the bench.
  EXPECT_EQ(gitLabel(std::chrono::milliseconds(0)), std::nullopt);
}

}  // namespace
}  // namespace suite
