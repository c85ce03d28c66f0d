/*
 * Checks TList, a growing list of untyped pointers: the order and indexes it reports, its range
 * errors and its use of memory. The list stores addresses and never frees what they point to.
 * Allocation counters and forced failures show how it grows and what survives a failed Add.
 */
#include "components/list.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "components/exceptions.h"
#include "tests/support/allocation_failure.h"

namespace {

TEST(TListTest, AddAppendsInOrder) {
  TList list;
  EXPECT_EQ(list.Count(), 0);
  // Sized once, so the addresses handed to the list stay valid.
  std::vector<int> items(1000);
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    EXPECT_EQ(list.Add(&items[static_cast<std::size_t>(i)]), i);
    EXPECT_EQ(list.Count(), i + 1);
  }
  for (int i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list.Get(i), &items[static_cast<std::size_t>(i)]);
  }
}

TEST(TListTest, GrowthIsAmortised) {
  TList list;
  const long before = allocation::Count();
  for (int i = 0; i < 100000; ++i) {
    list.Add(&list);
  }
  // Doubling from one slot reaches 131072 after 17 steps, within the bound; growing by a fixed
  // small step would far exceed it.
  EXPECT_LE(allocation::Count() - before, 20);
}

TEST(TListTest, GetOutsideTheItemsRaisesEListError) {
  TList empty;
  TList three;
  int item = 0;
  for (int i = 0; i < 3; ++i) {
    three.Add(&item);
  }
  struct Case {
    const TList* list;
    int index;
    const char* message;
  };
  const Case cases[] = {
      {&empty, 0, "List index out of bounds (0)"},
      {&empty, -1, "List index out of bounds (-1)"},
      {&three, 3, "List index out of bounds (3)"},
      {&three, 5, "List index out of bounds (5)"},
      {&three, -1, "List index out of bounds (-1)"},
      {&three, INT_MAX, "List index out of bounds (2147483647)"},
      {&three, INT_MIN, "List index out of bounds (-2147483648)"},
  };
  for (const Case& c : cases) {
    try {
      c.list->Get(c.index);
      ADD_FAILURE() << "no EListError for " << c.index;
    } catch (const EListError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_EQ(three.Get(0), &item);
  EXPECT_EQ(three.Get(2), &item);
}

TEST(TListTest, IndexOfFindsTheFirstHolder) {
  int a = 0;
  int b = 0;
  int c = 0;
  int absent = 0;
  TList list;
  EXPECT_EQ(list.IndexOf(&a), -1);
  for (void* item : {static_cast<void*>(&a), static_cast<void*>(&b), static_cast<void*>(nullptr),
                     static_cast<void*>(&b), static_cast<void*>(&c), static_cast<void*>(&a)}) {
    list.Add(item);
  }
  struct Case {
    const void* item;
    int index;
  };
  // b is held at 1 and 3 and the first is returned. Null is an ordinary item, found at 2.
  const Case cases[] = {{&a, 0}, {&b, 1}, {nullptr, 2}, {&c, 4}, {&absent, -1}};
  for (const Case& k : cases) {
    EXPECT_EQ(list.IndexOf(k.item), k.index);
  }
}

TEST(TListTest, DestroyingReleasesOnlyItsOwnStorage) {
  const long live = allocation::Live();
  auto* item = new int(42);
  TList* list = new TList;
  for (int i = 0; i < 100; ++i) {
    list->Add(item);
  }
  Free(list);
  // Only the int is still allocated: the list gave back itself and its storage, not the item it
  // held a hundred times.
  EXPECT_EQ(allocation::Live(), live + 1);
  EXPECT_EQ(*item, 42);
  delete item;
  EXPECT_EQ(allocation::Live(), live);
}

TEST(TListTest, EveryAllocationRaisesEOutOfMemoryAndLeaksNothing) {
  EXPECT_GE(allocation::FailEachAllocation([] {
              TList list;
              for (int i = 0; i < 100; ++i) {
                list.Add(&list);
              }
            }),
            5);
  // Here the list object is itself allocated. If that fails there is nothing to free; if Add
  // fails, the handler must free the list before passing the error on.
  EXPECT_GE(allocation::FailEachAllocation([] {
              TList* list = new TList;
              try {
                list->Add(list);
              } catch (...) {
                Free(list);
                throw;
              }
              Free(list);
            }),
            2);
}

TEST(TListTest, AFailedAddKeepsTheItems) {
  TList list;
  int item = 0;
  bool raised = false;
  int added = 0;
  for (; added < 1000 && !raised; ++added) {
    // The first Add may make one allocation, so the list holds an item before a failure is forced.
    // After that, the next Add that needs storage fails.
    allocation::FailNth failure(added == 0 ? 2 : 1);
    try {
      list.Add(&item);
    } catch (const EOutOfMemory&) {
      raised = true;
    }
  }
  ASSERT_TRUE(raised);
  // The loop also counts the Add that failed: a failure on the fifth leaves added at 5 and the
  // list at 4.
  EXPECT_EQ(list.Count(), added - 1);
  for (int i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list.Get(i), &item);
  }
}

}  // namespace
