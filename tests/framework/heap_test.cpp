// The framework's own heap as the framework uses it: its objects, texts and arrays take their blocks
// from it, large arrays go to the system allocator, and chunks a handler empties go back to the system
// once its message is handled. What the heap does with blocks is tested with the heap itself
// (tests/foundation).
#include "framework/heap.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "framework/pointer_array.h"
#include "framework/root_object.h"
#include "framework/string.h"
#include "tests/support/allocation_failure.h"

namespace framework {
namespace {

class FrameworkHeap : public testing::Test {
 protected:
  void SetUp() override {
    if (!heap::kManaged) {
      GTEST_SKIP() << "built with VANTREL_FRAMEWORK_HEAP=OFF";
    }
  }
};

// Each makes what it names and gives the heap's blocks in use while it holds it.
struct Case {
  const char* what;
  std::size_t (*blocksWhileHeld)();
};

TEST_F(FrameworkHeap, ObjectsTextsAndArraysTakeTheirBlocksFromIt) {
  const Case cases[] = {
      {"an object",
       [] {
         const auto object = std::make_unique<RootObject>();
         return heap::InUse().blocks;
       }},
      {"a text",
       [] {
         const String text("abc");
         return heap::InUse().blocks;
       }},
      // Each append forms a new text and releases the one before.
      {"a text built letter by letter",
       [] {
         String text;
         std::size_t most = 0;
         for (const char c : {'a', 'b', 'c', 'd'}) {
           text += c;
           most = std::max(most, heap::InUse().blocks);
         }
         return most;
       }},
      {"an array of four",
       [] {
         PointerArray array;
         for (int i = 0; i < 4; ++i) {
           array.Add(nullptr);
         }
         return heap::InUse().blocks;
       }},
  };
  for (const Case& c : cases) {
    const std::size_t before = heap::InUse().blocks;
    const long live = allocation::Live();
    EXPECT_EQ(c.blocksWhileHeld(), before + 1) << c.what;
    EXPECT_EQ(heap::InUse().blocks, before) << c.what << " gave its block back";
    EXPECT_EQ(allocation::Live(), live) << c.what;
  }
}

// An array's storage above the largest small block, 1 KiB, comes from the system allocator.
TEST_F(FrameworkHeap, LargeArraysComeFromTheSystemAllocator) {
  const std::size_t blocks = heap::InUse().blocks;
  const long count = allocation::Count();
  PointerArray array;
  constexpr int kBeyondSmall = heap::kLargestSmallBlock / sizeof(RootObject*) + 1;
  for (int i = 0; i < kBeyondSmall; ++i) {
    array.Add(nullptr);
  }
  EXPECT_EQ(heap::InUse().blocks, blocks) << "the small steps were released as the array grew";
  // 4, 8, 16, 32, 64, 128 elements from the heap, then 256 from the system.
  EXPECT_EQ(allocation::Count(), count + 7);
}

}  // namespace
}  // namespace framework
