// The fills of both Merrow programs against the draws of the C library's generator. Built once per
// program, with that program's entries; the two differ in when a growth step stops.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "seeded_fill.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/form_session.h"
#include "tests/support/merrow/expected_edition.h"
#include "tests/support/merrow/expected_fill.h"
#include "tests/support/tree_shape.h"
#include "tree_shapes.h"

namespace {

class MerrowFill : public testing::TestWithParam<ExpectedEdition> {
 protected:
  std::string TreeText() { return support::TreeShapeText(ShapeOf(peer.Root())); }

  support::FormSession<TForm1> session{Form1};
  TForm1Peer peer{session.Form()};
};

// The draws alone decide the tree: their order, their ranges and where the budget is counted.
TEST_P(MerrowFill, GrowsTheTreeTheDrawsDictate) {
  for (const int budget : {1, 2, 100, 1000}) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
      const ExpectedFill expected = ExpectedFillFrom(seed, budget, GetParam().stopRule);
      FillFromSeed(peer, seed, budget);
      ASSERT_EQ(TreeText(), support::TreeShapeText(expected.tree))
          << "budget " << budget << ", seed " << seed;
      ASSERT_EQ(peer.Remaining(), expected.remaining) << "budget " << budget << ", seed " << seed;
    }
  }
}

// FillTree seeds with srand(time(NULL)): a fill within a known second builds that second's tree.
TEST_P(MerrowFill, SeedsWithTheCalendarSecond) {
  for (const int budget : {100, 5000}) {
    const unsigned second = FillAtKnownSecond(peer, budget);
    const ExpectedFill expected = ExpectedFillFrom(second, budget, GetParam().stopRule);
    EXPECT_EQ(TreeText(), support::TreeShapeText(expected.tree)) << "budget " << budget;
    EXPECT_EQ(peer.Remaining(), expected.remaining) << "budget " << budget;
  }
}

TEST_P(MerrowFill, TwoFillsInTheSameSecondBuildTheSameTree) {
  for (;;) {
    const std::time_t before = std::time(nullptr);
    peer.ResetRoot();
    peer.FillTree(1000);
    const std::string first = TreeText();
    const int remaining = peer.Remaining();
    peer.ResetRoot();
    peer.FillTree(1000);
    if (std::time(nullptr) != before) {
      continue;
    }
    EXPECT_EQ(TreeText(), first);
    EXPECT_EQ(peer.Remaining(), remaining);
    return;
  }
}

// A fill without budget makes the root where there is none, adds nothing and still reseeds.
TEST_P(MerrowFill, WithoutBudgetAddsNothingButReseeds) {
  for (const int budget : {0, -1, -100}) {
    for (;;) {
      peer.ResetRoot();
      const std::time_t before = std::time(nullptr);
      srand(12345);
      peer.FillTree(budget);
      const int next = rand();
      if (std::time(nullptr) != before) {
        continue;
      }
      ASSERT_NE(peer.Root(), nullptr) << "budget " << budget;
      EXPECT_EQ(TreeText(), "C:()") << "budget " << budget;
      EXPECT_EQ(peer.Remaining(), budget);
      srand(static_cast<unsigned>(before));
      EXPECT_EQ(next, rand()) << "budget " << budget;
      break;
    }
  }
}

// The entries in pre-order are the entries in the order made: the budget's last unit goes to the
// hundredth. A leaf there ends the fill at exactly the budget; a sub-list there goes beyond it.
TEST_P(MerrowFill, ExactlyTheBudgetWhenTheLastUnitGoesToALeaf) {
  int exact = 0;
  int beyond = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    FillFromSeed(peer, seed, 100);
    const auto entries = EntriesInPreOrder(peer.Root());
    const int made = static_cast<int>(entries.size()) - 1;
    const int remaining = peer.Remaining();
    ASSERT_EQ(made, 100 - remaining) << "seed " << seed;
    if (IsList(entries[100])) {
      EXPECT_LT(remaining, 0) << "seed " << seed;
      ++beyond;
    } else {
      EXPECT_EQ(remaining, 0) << "seed " << seed;
      ++exact;
    }
  }
  EXPECT_GT(exact, 0);
  EXPECT_GT(beyond, 0) << "no seed gave the last unit to a sub-list";
}

TEST_P(MerrowFill, EveryEntryIsGeneratedAndLinkedToItsList) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    FillFromSeed(peer, seed, 2000);
    const auto entries = EntriesInPreOrder(peer.Root());
    EXPECT_EQ(entries[0]->Parent, nullptr);
    for (std::size_t i = 1; i < entries.size(); ++i) {
      const auto* entry = entries[i];
      ASSERT_TRUE(IsGeneratedName(entry->Name.View())) << "seed " << seed << ": " << entry->Name.c_str();
      if (IsList(entry)) {
        EXPECT_GE(ChildCount(entry), 1) << "seed " << seed << ": " << entry->Name.c_str();
        EXPECT_LE(ChildCount(entry), 25) << "seed " << seed << ": " << entry->Name.c_str();
      }
    }
    for (const auto* list : entries) {
      for (int i = 0; i < ChildCount(list); ++i) {
        ASSERT_EQ(static_cast<const BSingleEntry*>(ChildAt(list, i)->Parent), list) << "seed " << seed;
      }
    }
  }
}

// Each allocation of a fill fails in turn: the entries (ordinary new, std::bad_alloc), their names and
// child lists (the component library, EOutOfMemory). What the fill made stays under Root until the
// next ResetRoot; nothing is lost on the way, not even a sub-list that was still growing.
TEST_P(MerrowFill, FailedAllocationDuringAFillLeavesNothingBehindTheNextReset) {
  const long failures = allocation::FailEachAllocation(
      [this] {
        try {
          FillFromSeed(peer, 3, 100);
          peer.ResetRoot();
        } catch (...) {
          // What the next button press does first.
          peer.ResetRoot();
          throw;
        }
      },
      allocation::Raises::OutOfMemoryOrBadAlloc);
  EXPECT_GT(failures, 200);
}

INSTANTIATE_TEST_SUITE_P(Edition, MerrowFill, testing::Values(Edition()),
                         [](const testing::TestParamInfo<ExpectedEdition>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
