// The tree operations of the ostra-oop window, on hand-built and on generated trees.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "components/random.h"
#include "generated_tree.h"
#include "oop_tree_shapes.h"
#include "ostra/window_peer.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/form_session.h"
#include "tests/support/tree_shape.h"

namespace {

// Each test gets its own window. The session must be declared before the peer, which is
// initialised from the session's form.
class OopTree : public testing::Test {
 protected:
  // Puts `shape` under FRoot in place of the tree it holds.
  void Plant(std::string_view shape) {
    // The new tree is complete before FRoot changes, so a failed build leaves the old one in
    // place. The exchange then hands the old root to Free; on a new window that is null.
    Free(std::exchange(peer.Root(), BuildTree(support::ParseTreeShape(shape))));
  }

  std::string Path(const char* name) { return std::string(peer.FindPath(peer.Root(), name).View()); }

  support::FormSession<TVTForm> session{VTForm};
  TVTFormPeer peer{session.Form()};
};

// The second reset starts from a filled tree, so it must replace the contents and not merely
// create a root where there was none.
TEST_F(OopTree, ResetRootLeavesAFreshEmptyRoot) {
  EXPECT_EQ(peer.Root(), nullptr) << "a new window holds no tree";
  peer.ResetRoot();
  ASSERT_NE(peer.Root(), nullptr);
  Plant(support::kSampleTree);
  peer.ResetRoot();
  ASSERT_NE(peer.Root(), nullptr);
  EXPECT_EQ(peer.Root()->FName, String("C:"));
  EXPECT_EQ(peer.Root()->FParent, nullptr);
  EXPECT_EQ(peer.Root()->FList->Count(), 0);
}

TEST_F(OopTree, ListingOfAFreshRootIsOneLine) {
  peer.ResetRoot();
  peer.ListTree(peer.Root(), 1);
  EXPECT_EQ(session.ListLines(), std::vector<std::string>{"C: (LIST)"});
}

// Level n is indented by 2 x (n - 1) blanks: q, at level 5, gets 8. The list e is marked although
// it is empty.
TEST_F(OopTree, ListingIsPreOrderIndentedTwoBlanksPerLevel) {
  Plant(support::kSampleTree);
  peer.ListTree(peer.Root(), 1);
  const std::vector<std::string> expected = {"C: (LIST)",      "  abc (LIST)", "    de",         "    a",
                                             "    sub (LIST)", "      x",      "    e (LIST)",   "  a",
                                             "  p (LIST)",     "    k (LIST)", "      r (LIST)", "        q",
                                             "  sub (LIST)",   "    a",        "    q",          "  m (LIST)",
                                             "    n (LIST)",   "      y",      "    y",          "  z"};
  EXPECT_EQ(session.ListLines(), expected);
}

// The indentation follows the level passed in, not the entry's place in the tree: level 3 gives
// the root 4 blanks, and a, two levels below, gets 8.
TEST_F(OopTree, ListingStartsAtTheLevelGiven) {
  Plant("C:(l(a))");
  peer.ListTree(peer.Root(), 3);
  EXPECT_EQ(session.ListLines(), (std::vector<std::string>{"    C: (LIST)", "      l (LIST)", "        a"}));
}

// The starting entry is compared too, so C: finds itself. For y, the sub-list n is searched before
// its later sibling y, which gives C:\m\n\y and not C:\m\y.
TEST_F(OopTree, FindPathGivesThePathOfTheFirstEntryInPreOrder) {
  Plant(support::kSampleTree);
  const std::pair<const char*, const char*> cases[] = {{"C:", "C:"},
                                                       {"a", "C:\\abc\\a"},
                                                       {"sub", "C:\\abc\\sub"},
                                                       {"x", "C:\\abc\\sub\\x"},
                                                       {"e", "C:\\abc\\e"},
                                                       {"q", "C:\\p\\k\\r\\q"},
                                                       {"y", "C:\\m\\n\\y"},
                                                       {"z", "C:\\z"},
                                                       {"X", ""},
                                                       {"A", ""},
                                                       {"ab", ""}};
  for (const auto& [name, path] : cases) {
    EXPECT_EQ(Path(name), path) << "FindPath for " << name;
  }
}

// Remaining must still hold the budget exactly as given, negative values included.
TEST_F(OopTree, FillWithoutBudgetAddsNothing) {
  for (const int budget : {0, -1, -100}) {
    peer.ResetRoot();
    peer.FillTree(budget);
    EXPECT_EQ(peer.Root()->FList->Count(), 0) << "budget " << budget;
    EXPECT_EQ(peer.Remaining(), budget);
  }
}

// The draws alone decide the tree: their order, their ranges and where the budget is counted.
TEST_F(OopTree, FillGrowsTheTreeTheDrawsDictate) {
  for (const int budget : {1, 2, 100, 1000}) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      const ExpectedFill expected = ExpectedFillFrom(seed, budget, BudgetRule::AfterSubTree);
      // Computing the expected tree has used up draws from the same global generator, so the seed
      // must be set again before the window fills its own tree.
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
TEST_F(OopTree, FillOfOneMakesAChainEndingInALeaf) {
  // Counts the lists from the root down to the leaf. The leaf takes the budget from 1 to 0, then
  // each sub-list around it is counted as its step returns. With one sub-list, lists is 2, k is 1
  // and the remainder is -1.
  int longest = 0;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    RandSeed = seed;
    peer.ResetRoot();
    peer.FillTree(1);
    int lists = 0;
    const TSingleEntry* entry = peer.Root();
    for (; IsList(entry); ++lists) {
      // Must hold before the first child is read, or an empty list would be indexed.
      ASSERT_EQ(ChildCount(entry), 1) << "seed " << seed;
      entry = ChildAt(entry, 0);
    }
    const int k = lists - 1;
    EXPECT_EQ(peer.Remaining(), -k) << "seed " << seed;
    longest = std::max(longest, k);
  }
  EXPECT_GE(longest, 1) << "no seed made a sub-list; the chain was never tested";
}

// Every child is counted once, after its sub-tree. With a remainder of -2, 102 entries were made:
// the budget reached 0 inside two nested sub-lists, each of which was counted afterwards.
TEST_F(OopTree, FillOfAHundredOvershootsByTheEnclosingLists) {
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    RandSeed = seed;
    peer.ResetRoot();
    peer.FillTree(100);
    const std::vector<const TSingleEntry*> entries = EntriesInPreOrder(peer.Root());
    // The root is among the entries but was not made by the fill.
    const int made = static_cast<int>(entries.size()) - 1;
    const int remaining = peer.Remaining();
    ASSERT_LE(remaining, 0) << "seed " << seed;
    EXPECT_EQ(made, 100 - remaining) << "seed " << seed;
    // The budget ran out at level 1 - remaining; each list on the way there is the last child of its list.
    const TSingleEntry* spine = peer.Root();
    for (int level = 1; level <= -remaining; ++level) {
      spine = ChildAt(spine, ChildCount(spine) - 1);
      ASSERT_TRUE(IsList(spine)) << "seed " << seed << ", level " << level;
    }
    // Starts past the root, whose name C: is not a generated one.
    for (std::size_t i = 1; i < entries.size(); ++i) {
      const TSingleEntry* entry = entries[i];
      EXPECT_TRUE(IsGeneratedName(entry->FName.View())) << "seed " << seed << ": " << entry->FName.c_str();
      // A growth step draws a count of at least 1 and checks the budget only after a child is
      // done, so no sub-list can stay empty.
      EXPECT_TRUE(!IsList(entry) || ChildCount(entry) > 0)
          << "seed " << seed << ": empty " << entry->FName.c_str();
    }
  }
}

// ShapeOf reads names, kinds and child lists only, so the shape comparisons would not notice a
// wrong parent link.
TEST_F(OopTree, EveryParentLinkNamesTheHoldingList) {
  RandSeed = 5;
  peer.ResetRoot();
  peer.FillTree(1000);
  for (const TSingleEntry* list : EntriesInPreOrder(peer.Root())) {
    for (int i = 0; i < ChildCount(list); ++i) {
      ASSERT_EQ(ChildAt(list, i)->FParent, list);
    }
  }
}

// Short random names repeat, and FindPath can return only the first entry of a given name. Later
// ones are skipped, since their own paths would rightly differ.
TEST_F(OopTree, FindPathOfEveryGeneratedNameIsTheFirstInPreOrder) {
  RandSeed = 11;
  peer.ResetRoot();
  peer.FillTree(300);
  std::vector<std::string> seen;
  for (const TSingleEntry* entry : EntriesInPreOrder(peer.Root())) {
    const std::string name(entry->FName.View());
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
      continue;
    }
    seen.push_back(name);
    EXPECT_EQ(Path(name.c_str()), std::string(entry->EntryPath().View()));
  }
  // Generated names use the letters a to z only, so a capital can never match.
  EXPECT_EQ(Path("X"), "");
}

// The body runs repeatedly and must make the same allocations each time, hence the seed inside it.
// The handler clears up as the next use would, then rethrows so that the failure is not swallowed.
TEST_F(OopTree, FailedAllocationDuringAFillLeavesNothingBehindTheNextReset) {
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
  // A count this high shows that the failures reached well into the fill, not just the creation of
  // the root.
  EXPECT_GT(failures, 200);
}

}  // namespace
