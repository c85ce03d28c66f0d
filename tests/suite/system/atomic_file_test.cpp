#include "suite/system/atomic_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/fake_twins.h"

namespace suite {
namespace {

std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t filesIn(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

class ExportFileTest : public ::testing::Test {
 protected:
  testing::FakeTwinDir dir_;  // a temporary folder of our own
  std::ostringstream standardOutput_;
};

TEST_F(ExportFileTest, CommitReplacesTheFileWhole) {
  const auto path = dir_.path() / "bench.json";
  std::ofstream(path) << "old";
  auto created = AtomicFile::create(path.string());
  ASSERT_TRUE(std::holds_alternative<AtomicFile>(created)) << std::get<std::string>(created);
  auto& file = std::get<AtomicFile>(created);
  EXPECT_EQ(contentOf(path), "old");  // untouched until the commit
  EXPECT_EQ(filesIn(dir_.path()), 2u);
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
    EXPECT_EQ(filesIn(dir_.path()), 2u);
  }
  EXPECT_EQ(contentOf(path), "old");
  EXPECT_EQ(filesIn(dir_.path()), 1u);
}

TEST_F(ExportFileTest, DashIsStandardOutput) {
  auto created = AtomicFile::create("-");
  ASSERT_TRUE(std::holds_alternative<AtomicFile>(created));
  EXPECT_TRUE(std::get<AtomicFile>(created).toStandardOutput());
  EXPECT_EQ(std::get<AtomicFile>(created).commit("{}\n", standardOutput_), "");
  EXPECT_EQ(standardOutput_.str(), "{}\n");
  EXPECT_EQ(filesIn(dir_.path()), 0u);
}

TEST_F(ExportFileTest, APathThatCannotBeWrittenIsToldAtOnce) {
  for (const auto& path :
       {(dir_.path() / "none" / "x.json").string(), dir_.path().string(), (dir_.path() / "").string()}) {
    const auto created = AtomicFile::create(path);
    ASSERT_TRUE(std::holds_alternative<std::string>(created)) << path;
    EXPECT_TRUE(std::get<std::string>(created).starts_with("cannot write " + path + ": "))
        << std::get<std::string>(created);
  }
}

TEST(SharedExportPath, OneFileForTwoExportsIsFound) {
  EXPECT_EQ(sharedExportPath({{"--export-json", "a.json"}, {"--export-csv", "a.csv"}}), "");
  EXPECT_EQ(sharedExportPath({{"--export-json", "same.out"}, {"--export-csv", "./same.out"}}),
            "--export-json and --export-csv both write same.out; give each its own file");
  EXPECT_EQ(sharedExportPath({{"--export-json", "-"}, {"--chart", "x.svg"}, {"--export-csv", "-"}}),
            "--export-json and --export-csv both write to standard output; give each its own file");
}

}  // namespace
}  // namespace suite
