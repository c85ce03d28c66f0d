/*
 * Checks how an allocator gets from a name on the command line to a preloaded library: lookup by
 * name, the loader's folders in search order, the library file within them, the name of the row
 * and the environment entry. The folder tests write real files into scratch folders, so they
 * depend neither on the machine's loader configuration nor on what is installed there.
 */
#include "suite/allocator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "suite/editions.h"
#include "tests/support/fake_twins.h"

namespace suite {
namespace {

using testing::FakeTwinDir;

TEST(Allocators, ByName) {
  EXPECT_EQ(findAllocator("system"), Allocator::System);
  EXPECT_EQ(findAllocator("mimalloc"), Allocator::Mimalloc);
  EXPECT_EQ(findAllocator("jemalloc"), Allocator::Jemalloc);
  // Unknown names give no value, and the match is case-sensitive.
  EXPECT_EQ(findAllocator("tcmalloc"), std::nullopt);
  EXPECT_EQ(findAllocator("Mimalloc"), std::nullopt);
  EXPECT_EQ(info(Allocator::Mimalloc).package, "libmimalloc2.0");
  EXPECT_EQ(info(Allocator::Jemalloc).library, "libjemalloc.so.2");
}

TEST(LoaderFolders, ConfiguredFoldersInNameOrderThenTheDebianDefaultsEachOnce) {
  FakeTwinDir config;  // any scratch folder
  // Each temporary stream is closed at the end of its statement, so the text is on disk before
  // loaderFolders reads it. Of this file only /opt/b/lib and /usr/lib count: the comment, the
  // blank line and the relative path are dropped, and the blanks around a path are trimmed.
  std::ofstream(config.path() / "b.conf") << "# a comment\n\n  /opt/b/lib  \nrelative/lib\n/usr/lib\n";
  // Written second but read first, since the order is by file name. The trailing comment and the
  // carriage return must not end up in the path.
  std::ofstream(config.path() / "a.conf") << "/opt/a/lib # after a path\r\n";
  // The name does not end in .conf, so its folder is absent from the expected list.
  std::ofstream(config.path() / "c.conf.disabled") << "/opt/c/lib\n";
  // /usr/lib keeps the place b.conf gave it and is not repeated at the end, where the defaults
  // would put it.
  const std::vector<std::filesystem::path> expected{"/opt/a/lib",
                                                    "/opt/b/lib",
                                                    "/usr/lib",
                                                    "/usr/local/lib/x86_64-linux-gnu",
                                                    "/lib/x86_64-linux-gnu",
                                                    "/usr/lib/x86_64-linux-gnu",
                                                    "/usr/local/lib",
                                                    "/lib"};
  EXPECT_EQ(loaderFolders(config.path(), "x86_64-linux-gnu"), expected);
  // A missing configuration folder is no error, and an empty second argument leaves out the
  // folders that carry it.
  EXPECT_EQ(loaderFolders(config.path() / "missing", ""),
            (std::vector<std::filesystem::path>{"/usr/local/lib", "/lib", "/usr/lib"}));
}

TEST(LocateAllocators, FirstFolderHoldingEachLibraryElseThePackageToInstall) {
  FakeTwinDir first;
  FakeTwinDir second;
  std::ofstream(second.path() / "libmimalloc.so.2") << "";
  std::ofstream(second.path() / "libjemalloc.so.2") << "";
  // A folder of the library's name is not the library.
  std::filesystem::create_directory(first.path() / "libjemalloc.so.2");
  const std::vector<std::filesystem::path> folders{first.path(), second.path()};

  const std::vector<Allocator> wanted{Allocator::System, Allocator::Mimalloc, Allocator::Jemalloc};
  const auto found = locateAllocators(wanted, folders);
  // The message is evaluated only when the check fails, which is when the result does hold a
  // string.
  ASSERT_EQ(found.index(), 0u) << std::get<std::string>(found);
  // The system's allocator needs no library, so it has no entry here though it was asked for.
  const std::map<Allocator, std::filesystem::path> expected{
      {Allocator::Mimalloc, second.path() / "libmimalloc.so.2"},
      {Allocator::Jemalloc, second.path() / "libjemalloc.so.2"}};
  EXPECT_EQ(std::get<0>(found), expected);

  // Now both folders hold the file, and the earlier one wins.
  std::ofstream(first.path() / "libmimalloc.so.2") << "";
  EXPECT_EQ(std::get<0>(locateAllocators(wanted, folders)).at(Allocator::Mimalloc),
            first.path() / "libmimalloc.so.2");

  // Both libraries are missing here, yet the text is a single line about the first one wanted.
  const std::vector<std::filesystem::path> none{first.path() / "nothing"};
  const auto missing = locateAllocators(wanted, none);
  ASSERT_TRUE(std::holds_alternative<std::string>(missing));
  const auto& line = std::get<std::string>(missing);
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_TRUE(line.starts_with("mimalloc is not installed")) << line;
  EXPECT_TRUE(line.ends_with("install the Debian package libmimalloc2.0")) << line;
  const std::vector<Allocator> systemOnly{Allocator::System};
  EXPECT_TRUE(std::get<0>(locateAllocators(systemOnly, none)).empty());
}

TEST(UnderAllocator, NamesTheRowAndKeepsTheTwin) {
  const Edition edition{
      .name = "ostra-oop", .family = "ostra", .design = "oop", .format = ReportFormat::MinutesSeconds};
  const auto system = underAllocator(edition, Allocator::System);
  EXPECT_EQ(system.name, "ostra-oop");
  EXPECT_EQ(system.programName(), "ostra-oop");
  EXPECT_EQ(system.allocator, Allocator::System);
  const auto mimalloc = underAllocator(edition, Allocator::Mimalloc);
  EXPECT_EQ(mimalloc.name, "ostra-oop+mimalloc");
  EXPECT_EQ(mimalloc.programName(), "ostra-oop");
  EXPECT_EQ(mimalloc.family, "ostra");
  // Rows made again view the same kept name, which outlives them.
  EXPECT_EQ(underAllocator(edition, Allocator::Mimalloc).name.data(), mimalloc.name.data());
  // Starting from a row that already has an allocator replaces the suffix; it does not become
  // "ostra-oop+mimalloc+jemalloc".
  EXPECT_EQ(underAllocator(mimalloc, Allocator::Jemalloc).name, "ostra-oop+jemalloc");
}

TEST(Preload, AnEnvironmentEntryForTheLoader) {
  EXPECT_EQ(preloadEntry("/usr/lib/x86_64-linux-gnu/libmimalloc.so.2"),
            "LD_PRELOAD=/usr/lib/x86_64-linux-gnu/libmimalloc.so.2");
}

}  // namespace
}  // namespace suite
