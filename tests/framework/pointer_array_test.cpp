/*
 * Tests a growable array of borrowed object pointers by its size, its contents and its heap use.
 * The allocation counters are read before and after a stretch of work, so whatever exists at the
 * first read drops out of the comparison. A forced failure then shows that a refused append
 * changes nothing.
 */
#include "framework/pointer_array.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "framework/exceptions.h"
#include "tests/support/allocation_failure.h"

namespace framework {
namespace {

TEST(FrameworkPointerArray, StartsEmptyAndGrowsByAppendingAtTheEnd) {
  PointerArray array;
  EXPECT_EQ(array.GetSize(), 0);
  std::vector<std::unique_ptr<RootObject>> objects;
  for (int i = 0; i < 1000; ++i) {
    objects.push_back(std::make_unique<RootObject>());
    EXPECT_EQ(array.Add(objects.back().get()), i);
  }
  EXPECT_EQ(array.GetSize(), 1000);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(array.GetAt(i), objects[static_cast<std::size_t>(i)].get()) << i;
  }
  array.SetAtGrow(3, nullptr);
  EXPECT_EQ(array.GetAt(3), nullptr);
  EXPECT_EQ(array.GetSize(), 1000);
  // Index 1000 equals the size, so the array grows by one.
  array.SetAtGrow(1000, objects[0].get());
  EXPECT_EQ(array.GetSize(), 1001);
}

TEST(FrameworkPointerArray, DestructionFreesOnlyItsOwnStorage) {
  const auto object = std::make_unique<RootObject>();
  const long before = allocation::Live();
  {
    PointerArray array;
    for (int i = 0; i < 100; ++i) {
      array.Add(object.get());
    }
    EXPECT_GT(allocation::Live(), before);
  }
  EXPECT_EQ(allocation::Live(), before);
}

// Storage doubles: a thousand appends take a handful of allocations.
TEST(FrameworkPointerArray, GrowsGeometrically) {
  PointerArray array;
  const long before = allocation::Count();
  for (int i = 0; i < 1000; ++i) {
    array.Add(nullptr);
  }
  // Nine blocks are enough for 1000 entries when capacity starts at four and doubles: 4, 8, 16 and
  // so on up to 1024.
  EXPECT_LE(allocation::Count() - before, 9);
}

TEST(FrameworkPointerArray, ArrayThatCannotGrowIsUnchanged) {
  PointerArray array;
  RootObject object;
  // Four entries fill the first block, so the fifth Add has to allocate and meets the failure.
  for (int i = 0; i < 4; ++i) {
    array.Add(&object);
  }
  allocation::FailNth failure(1);
  EXPECT_THROW(array.Add(nullptr), OutOfMemory);
  EXPECT_TRUE(failure.Failed());
  EXPECT_EQ(array.GetSize(), 4);
  EXPECT_EQ(array.GetAt(3), &object);
}

}  // namespace
}  // namespace framework
