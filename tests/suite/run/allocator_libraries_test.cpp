/*
 * Looks for allocator libraries in temporary folders given in order, first with the files present
 * and then with none. locateAllocators() returns either a map from allocator to path or one line
 * saying what to install.
 */
#include "suite/run/allocator_libraries.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "suite/system/loader_folders.h"
#include "tests/support/fake_twins.h"

namespace suite {
namespace {

using testing::FakeTwinDir;

TEST(LocateAllocators, FirstFolderHoldingEachLibraryElseThePackageToInstall) {
  FakeTwinDir first;
  FakeTwinDir second;
  std::ofstream(second.path() / "libmimalloc.so.2") << "";
  std::ofstream(second.path() / "libjemalloc.so.2") << "";
  // A folder of the library's name is not the library.
  std::filesystem::create_directory(first.path() / "libjemalloc.so.2");
  const std::vector<std::filesystem::path> folders{first.path(), second.path()};

  // System needs no library: it gets no entry in the map, and asking for it alone succeeds even
  // where nothing is found.
  const std::vector<Allocator> wanted{Allocator::System, Allocator::Mimalloc, Allocator::Jemalloc};
  const auto found = locateAllocators(wanted, folders);
  // The string is read only when the assertion fails, when it is the alternative held.
  ASSERT_EQ(found.index(), 0u) << std::get<std::string>(found);
  const std::map<Allocator, std::filesystem::path> expected{
      {Allocator::Mimalloc, second.path() / "libmimalloc.so.2"},
      {Allocator::Jemalloc, second.path() / "libjemalloc.so.2"}};
  EXPECT_EQ(std::get<0>(found), expected);

  // The same file now also lies in the earlier folder, which must win.
  std::ofstream(first.path() / "libmimalloc.so.2") << "";
  EXPECT_EQ(std::get<0>(locateAllocators(wanted, folders)).at(Allocator::Mimalloc),
            first.path() / "libmimalloc.so.2");

  const std::vector<std::filesystem::path> none{first.path() / "nothing"};
  const auto missing = locateAllocators(wanted, none);
  ASSERT_TRUE(std::holds_alternative<std::string>(missing));
  const auto& line = std::get<std::string>(missing);
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  // Both libraries are missing, but only the first one wanted is named.
  EXPECT_TRUE(line.starts_with("mimalloc is not installed")) << line;
  EXPECT_TRUE(line.ends_with("install the Debian package libmimalloc2.0")) << line;
  const std::vector<Allocator> systemOnly{Allocator::System};
  EXPECT_TRUE(std::get<0>(locateAllocators(systemOnly, none)).empty());
}

}  // namespace
}  // namespace suite
