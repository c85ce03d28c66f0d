/*
 * Checks the lookup of an allocator by its name: the three known names give their enum value,
 * matching is case-sensitive, and a name outside the set gives an empty optional instead of an
 * error.
 */
#include "suite/editions/allocators.h"
#include "suite/run/allocator_libraries.h"
#include "suite/system/loader_folders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "suite/editions/editions.h"
#include "tests/support/fake_twins.h"

namespace suite {
namespace {

using testing::FakeTwinDir;

TEST(Allocators, ByName) {
  EXPECT_EQ(findAllocator("system"), Allocator::System);
  EXPECT_EQ(findAllocator("mimalloc"), Allocator::Mimalloc);
  EXPECT_EQ(findAllocator("jemalloc"), Allocator::Jemalloc);
  EXPECT_EQ(findAllocator("tcmalloc"), std::nullopt);
  EXPECT_EQ(findAllocator("Mimalloc"), std::nullopt);
}

}  // namespace
}  // namespace suite
