// The allocation hook itself: every route by which code gets memory is counted and can be made to fail,
// once or from then on.
#include "tests/support/allocation_failure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "components/exceptions.h"
#include "components/object.h"
#include "components/text.h"

namespace {

// Kept where the compiler cannot see it, so that no allocation is optimised away.
void* volatile sink = nullptr;

// One route: takes a block and releases it; false when no memory was given.
struct Route {
  // Becomes the end of the test's name, so it has to be unique and made of letters, digits and
  // underscores.
  const char* name;
  bool (*allocate)();
};

// Release runs only for a block that was really given. An exception from allocate passes straight
// through, for Throwing or the route itself to turn into false.
template <class Allocate, class Release>
bool Through(Allocate allocate, Release release) {
  void* const storage = allocate();
  sink = storage;
  if (storage == nullptr) {
    return false;
  }
  release(storage);
  return true;
}

// A throwing form: false when it raised std::bad_alloc.
template <class Allocate, class Release>
bool Throwing(Allocate allocate, Release release) {
  try {
    return Through(allocate, release);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// An alignment must be a power of two. Passing an align_val_t is what selects the aligned
// overloads.
constexpr std::align_val_t kAlign{64};

// Each route pairs an allocation with the release that fits it. The operators are called as
// functions, because a compiler may leave out the allocation of a new expression but not such a
// call. The lambdas capture nothing, which lets them convert to the plain function pointer in
// Route.
const Route kRoutes[] = {
    {"New",
     [] { return Throwing([] { return ::operator new(24); }, [](void* p) { ::operator delete(p, 24); }); }},
    {"NewArray",
     [] { return Throwing([] { return ::operator new[](24); }, [](void* p) { ::operator delete[](p); }); }},
    {"NewNothrow",
     [] {
       // The nothrow forms report failure with null, which Through checks, so they need no
       // Throwing around them.
       return Through([] { return ::operator new(24, std::nothrow); }, [](void* p) { ::operator delete(p); });
     }},
    {"NewArrayNothrow",
     [] {
       return Through([] { return ::operator new[](24, std::nothrow); },
                      [](void* p) { ::operator delete[](p); });
     }},
    {"AlignedNew",
     [] {
       return Throwing([] { return ::operator new(100, kAlign); },
                       [](void* p) { ::operator delete(p, kAlign); });
     }},
    {"AlignedNewArray",
     [] {
       return Throwing([] { return ::operator new[](100, kAlign); },
                       [](void* p) { ::operator delete[](p, kAlign); });
     }},
    {"AlignedNewNothrow",
     [] {
       return Through([] { return ::operator new(100, kAlign, std::nothrow); },
                      [](void* p) { ::operator delete(p, kAlign); });
     }},
    {"Malloc", [] { return Through([] { return std::malloc(24); }, std::free); }},
    {"Calloc", [] { return Through([] { return std::calloc(3, 8); }, std::free); }},
    {"ReallocOfNone", [] { return Through([] { return std::realloc(nullptr, 24); }, std::free); }},
    {"AlignedAlloc", [] { return Through([] { return std::aligned_alloc(64, 128); }, std::free); }},
    {"PosixMemalign",
     [] {
       return Through(
           [] {
             // posix_memalign reports failure through its result, not through the pointer, so a
             // nonzero result is turned into null here.
             void* storage = nullptr;
             return posix_memalign(&storage, 64, 128) == 0 ? storage : nullptr;
           },
           std::free);
     }},
    {"ComponentLibrary",
     [] {
       // Failure arrives as EOutOfMemory here, which Throwing is not written to catch, so the
       // route translates it to false itself.
       try {
         return Through([] { return components::memory::Allocate(24); },
                        [](void* p) { components::memory::Release(p, 24); });
       } catch (const EOutOfMemory&) {
         return false;
       }
     }},
};

class AllocationRoute : public testing::TestWithParam<Route> {};

TEST_P(AllocationRoute, IsCountedAndReleased) {
  // Nothing but the route may allocate between these readings and the checks. A rise of exactly 1
  // also shows that a route passing through two hooked functions is not counted twice.
  const long count = allocation::Count();
  const long live = allocation::Live();
  ASSERT_TRUE(GetParam().allocate());
  EXPECT_EQ(allocation::Count(), count + 1);
  EXPECT_EQ(allocation::Live(), live);
}

TEST_P(AllocationRoute, FailsOnceWhenTransient) {
  const long live = allocation::Live();
  {
    // The first attempt passes, the second is refused and the third passes again, so Failed
    // changes between the first and second and Refused stays at 1.
    allocation::FailNth failure(2);
    EXPECT_TRUE(GetParam().allocate());
    EXPECT_FALSE(failure.Failed());
    EXPECT_FALSE(GetParam().allocate());
    EXPECT_TRUE(GetParam().allocate());
    EXPECT_TRUE(failure.Failed());
    EXPECT_EQ(failure.Refused(), 1);
  }
  // A refused attempt must not count as a live block.
  EXPECT_EQ(allocation::Live(), live);
}

TEST_P(AllocationRoute, FailsFromTheNthOnWhenPersistent) {
  const long live = allocation::Live();
  {
    // Attempt 2 and the four after it are refused, which makes the 5 expected from Refused.
    allocation::FailNth failure(2, allocation::Persistence::Persistent);
    EXPECT_TRUE(GetParam().allocate());
    for (int i = 0; i < 5; ++i) {
      // The loop starts at the second attempt, so i = 0 is reported as attempt 2.
      EXPECT_FALSE(GetParam().allocate()) << "attempt " << i + 2;
    }
    EXPECT_EQ(failure.Refused(), 5);
  }
  EXPECT_TRUE(GetParam().allocate()) << "memory comes back when the failure ends";
  EXPECT_EQ(allocation::Live(), live);
}

INSTANTIATE_TEST_SUITE_P(Routes, AllocationRoute, testing::ValuesIn(kRoutes),
                         [](const testing::TestParamInfo<Route>& route) {
                           // Gives names such as Routes/AllocationRoute.IsCountedAndReleased/New
                           // instead of a bare index.
                           return std::string(route.param.name);
                         });

TEST(AllocationFailure, ReallocThatCannotGrowKeepsTheOldBlock) {
  // Called through a pointer, so that the compiler does not take a failed realloc for a release.
  void* (*volatile reallocate)(void*, std::size_t) = std::realloc;
  void* storage = std::malloc(16);
  ASSERT_NE(storage, nullptr);
  // A mark in the old block, read back after the refused realloc to show that the contents were
  // left alone.
  static_cast<char*>(storage)[0] = 'k';
  const long live = allocation::Live();
  {
    allocation::FailNth failure(1);
    EXPECT_EQ(reallocate(storage, 1 << 20), nullptr);
  }
  EXPECT_EQ(static_cast<char*>(storage)[0], 'k');
  // The failure has ended, so the same request now succeeds. The old pointer must not be used from
  // here on; grown takes over the ownership.
  void* const grown = reallocate(storage, 1 << 20);
  ASSERT_NE(grown, nullptr);
  // One block has taken the place of another, so the live count is unchanged whether or not it
  // moved.
  EXPECT_EQ(allocation::Live(), live);
  std::free(grown);
}

TEST(AllocationFailure, EachAllocationOfAnOperationFailsInTurnTransientAndPersistent) {
  // Three texts made one after the other, each kept until the end.
  const auto operation = [] {
    // Each line is expected to allocate once. When the third fails, unwinding destroys b and a,
    // which brings the live count back.
    String a = String::FromCode('a');
    String b = a + "b";
    const String c = b + "c";
  };
  EXPECT_EQ(allocation::FailEachAllocation(operation), 3);
  // The count is the same when the failure persists: the first refusal raises and ends the
  // operation, so no run gets to ask again.
  EXPECT_EQ(allocation::FailEachAllocation(operation, allocation::Raises::OutOfMemory,
                                           allocation::Persistence::Persistent),
            3);
}

}  // namespace
