/*
 * Checks that a program is looked up in the path text passed in and that nothing is returned when
 * no folder fits.
 */
#include "suite/system/program_lookup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/fake_twins.h"

namespace suite {
namespace {

using testing::FakeTwinDir;

TEST(FindProgram, AnExecutableFileInAnAbsoluteFolderOfThePath) {
  FakeTwinDir first;
  FakeTwinDir second;
  std::ofstream(first.path() / "valgrind") << "";  // not executable
  second.addScript("valgrind", "exit 0\n");
  // A relative folder, one whose file is not executable, an empty entry and finally the match: the
  // first three must be passed over.
  const auto path = "relative:" + first.path().string() + "::" + second.path().string();
  EXPECT_EQ(findProgram("valgrind", path), second.path() / "valgrind");
  EXPECT_EQ(findProgram("valgrind", first.path().string()), std::nullopt);
  EXPECT_EQ(findProgram("valgrind", ""), std::nullopt);
}

}  // namespace
}  // namespace suite
