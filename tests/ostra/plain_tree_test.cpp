// The tree procedures of the ostra-plain window, on hand-built and on generated trees.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "components/random.h"
#include "generated_tree.h"
#include "ostra/window_peer.h"
#include "plain_tree_shapes.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/form_session.h"
#include "tests/support/tree_shape.h"

namespace {

class PlainTree : public testing::Test {
 protected:
  // Puts `shape` under FRoot in place of the tree it holds.
  void Plant(std::string_view shape) {
    Free(std::exchange(peer.Root(), BuildTree(support::ParseTreeShape(shape))));
  }

  std::string Path(TListEntry* list, const char* name) {
    return std::string(peer.FindPath(list, name).View());
  }
  std::string Path(const char* name) { return Path(peer.Root(), name); }

  support::FormSession<TVTForm> session{VTForm};
  TVTFormPeer peer{session.Form()};
};

TEST_F(PlainTree, ResetRootLeavesAFreshEmptyRoot) {
  EXPECT_EQ(peer.Root(), nullptr) << "a new window holds no tree";
  peer.ResetRoot();
  ASSERT_NE(peer.Root(), nullptr);
  Plant(support::kSampleTree);
  peer.ResetRoot();
  ASSERT_NE(peer.Root(), nullptr);
  EXPECT_TRUE(peer.Root()->FIsList);
  EXPECT_EQ(peer.Root()->FName, String("C:"));
  EXPECT_EQ(peer.Root()->FList->Count(), 0);
}

TEST_F(PlainTree, ListingOfAFreshRootIsOneLine) {
  peer.ResetRoot();
  peer.ListTree(peer.Root(), 1);
  EXPECT_EQ(session.ListLines(), std::vector<std::string>{"C: ###"});
}

TEST_F(PlainTree, ListingIsPreOrderWithListsMarked) {
  Plant(support::kSampleTree);
  peer.ListTree(peer.Root(), 1);
  const std::vector<std::string> expected = {
      "C: ###", "  abc ###", "    de",    "    a",       "    sub ###", "      x",   "    e ###",
      "  a",    "  p ###",   "    k ###", "      r ###", "        q",   "  sub ###", "    a",
      "    q",  "  m ###",   "    n ###", "      y",     "    y",       "  z"};
  EXPECT_EQ(session.ListLines(), expected);
}

TEST_F(PlainTree, ListingStartsAtTheLevelGiven) {
  Plant("C:(l(a) b)");
  peer.ListTree(peer.Root(), 3);
  EXPECT_EQ(session.ListLines(),
            (std::vector<std::string>{"    C: ###", "      l ###", "        a", "      b"}));
}

// Each list's direct children are compared before any of its sub-lists is entered; sub-lists are
// searched in full, in list order.
TEST_F(PlainTree, FindPathTestsDirectChildrenBeforeSubLists) {
  Plant(support::kSampleTree);
  const std::pair<const char*, const char*> cases[] = {{"a", "C:\\a"},
                                                       {"sub", "C:\\sub"},
                                                       {"x", "C:\\abc\\sub\\x"},
                                                       {"e", "C:\\abc\\e"},
                                                       {"q", "C:\\p\\k\\r\\q"},
                                                       {"y", "C:\\m\\y"},
                                                       {"abc", "C:\\abc"},
                                                       {"z", "C:\\z"},
                                                       {"C:", ""},
                                                       {"X", ""},
                                                       {"A", ""},
                                                       {"ab", ""}};
  for (const auto& [name, path] : cases) {
    EXPECT_EQ(Path(name), path) << "FindPath for " << name;
  }
}

TEST_F(PlainTree, FindPathNeverComparesTheNameOfTheListItStartsFrom) {
  Plant(support::kSampleTree);
  auto* sub = static_cast<TListEntry*>(peer.Root()->FList->Get(3));
  ASSERT_EQ(sub->FName, String("sub"));
  EXPECT_EQ(Path(sub, "sub"), "");
  EXPECT_EQ(Path(sub, "q"), "sub\\q");
  EXPECT_EQ(Path(sub, "x"), "");
}

TEST_F(PlainTree, FillWithoutBudgetAddsNothing) {
  for (const int budget : {0, -1, -100}) {
    peer.ResetRoot();
    peer.FillTree(budget);
    EXPECT_EQ(peer.Root()->FList->Count(), 0) << "budget " << budget;
    EXPECT_EQ(peer.Remaining(), budget);
  }
}

// The draws alone decide the tree: their order, their ranges and where the budget is counted.
TEST_F(PlainTree, FillGrowsTheTreeTheDrawsDictate) {
  for (const int budget : {1, 2, 100, 1000}) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      const ExpectedFill expected = ExpectedFillFrom(seed, budget, BudgetRule::First);
      RandSeed = seed;
      peer.ResetRoot();
      peer.FillTree(budget);
      ASSERT_EQ(support::TreeShapeText(ShapeOf(peer.Root())), support::TreeShapeText(expected.tree))
          << "budget " << budget << ", seed " << seed;
      ASSERT_EQ(peer.Remaining(), expected.remaining) << "budget " << budget << ", seed " << seed;
    }
  }
}

// With the budget 1 the first child of every step ends it: a chain of sub-lists down to one leaf.
TEST_F(PlainTree, FillOfOneMakesAChainEndingInALeaf) {
  int longest = 0;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    RandSeed = seed;
    peer.ResetRoot();
    peer.FillTree(1);
    int lists = 0;
    const TSingleEntry* entry = peer.Root();
    for (; IsList(entry); ++lists) {
      ASSERT_EQ(ChildCount(entry), 1) << "seed " << seed;
      entry = ChildAt(entry, 0);
    }
    const int k = lists - 1;
    EXPECT_EQ(peer.Remaining(), -k) << "seed " << seed;
    longest = std::max(longest, k);
  }
  EXPECT_GE(longest, 1) << "no seed made a sub-list; the chain was never tested";
}

TEST_F(PlainTree, FillOfAHundredOvershootsOnlyByAChainOfSubLists) {
  int overshoots = 0;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    RandSeed = seed;
    peer.ResetRoot();
    peer.FillTree(100);
    const std::vector<const TSingleEntry*> entries = EntriesInPreOrder(peer.Root());
    const int made = static_cast<int>(entries.size()) - 1;
    const int remaining = peer.Remaining();
    ASSERT_LE(remaining, 0) << "seed " << seed;
    EXPECT_EQ(made, 100 - remaining) << "seed " << seed;
    overshoots += remaining < 0 ? 1 : 0;
    // The last entries made lie at the bottom of the last-child spine: the -remaining lists of the
    // overshoot, each with one child, above the leaf that ends the fill.
    std::vector<const TSingleEntry*> spine;
    for (const TSingleEntry* entry = peer.Root(); ChildCount(entry) > 0;) {
      entry = ChildAt(entry, ChildCount(entry) - 1);
      spine.push_back(entry);
    }
    ASSERT_GE(static_cast<int>(spine.size()), 1 - remaining) << "seed " << seed;
    EXPECT_FALSE(IsList(spine.back())) << "seed " << seed;
    for (int i = 0; i < -remaining; ++i) {
      const TSingleEntry* list = spine[spine.size() - 2 - static_cast<std::size_t>(i)];
      EXPECT_EQ(ChildCount(list), 1) << "seed " << seed;
    }
    for (std::size_t i = 1; i < entries.size(); ++i) {
      const TSingleEntry* entry = entries[i];
      EXPECT_TRUE(IsGeneratedName(entry->FName.View())) << "seed " << seed << ": " << entry->FName.c_str();
      if (IsList(entry)) {
        EXPECT_GE(ChildCount(entry), 1) << "seed " << seed << ": " << entry->FName.c_str();
        EXPECT_LE(ChildCount(entry), 25) << "seed " << seed << ": " << entry->FName.c_str();
      }
    }
  }
  EXPECT_GT(overshoots, 0) << "no seed overshot; the overshoot was never tested";
}

// A sub-list being grown is not yet in its parent; it must not be lost when an allocation fails.
TEST_F(PlainTree, FailedAllocationDuringAFillLeavesNothingBehindTheNextReset) {
  const long failures = allocation::FailEachAllocation([this] {
    RandSeed = 3;
    try {
      peer.ResetRoot();
      peer.FillTree(100);
      peer.ResetRoot();
    } catch (...) {
      // What the next button press does first.
      peer.ResetRoot();
      throw;
    }
  });
  EXPECT_GT(failures, 200);
}

}  // namespace
