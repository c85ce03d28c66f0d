// The tree operations of the merrow-oop window, on hand-built and on generated trees.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "oop_tree_shapes.h"
#include "seeded_fill.h"
#include "tests/support/form_session.h"
#include "tests/support/tree_shape.h"

namespace {

class MerrowOopTree : public testing::Test {
 protected:
  // Puts `shape` under Root in place of the tree it holds.
  void Plant(std::string_view shape) {
    // The new tree is complete before the exchange, so a failure while building leaves the old one
    // in place. release() hands the new root to the window's raw pointer, and the old root, or
    // null, is deleted here.
    delete std::exchange(peer.Root(), BuildTree(support::ParseTreeShape(shape)).release());
  }

  std::string Path(const char* name) { return std::string(peer.FindPath(peer.Root(), name).View()); }

  // Must be declared before peer, which is constructed from the session's form and destroyed ahead
  // of it.
  support::FormSession<TForm1> session{Form1};
  TForm1Peer peer{session.Form()};
};

TEST_F(MerrowOopTree, ResetRootLeavesNoRoot) {
  EXPECT_EQ(peer.Root(), nullptr) << "a new window holds no tree";
  // The first reset runs with no tree and the later one with a tree; both must end with a null
  // root.
  peer.ResetRoot();
  EXPECT_EQ(peer.Root(), nullptr);
  Plant(support::kSampleTree);
  peer.ResetRoot();
  EXPECT_EQ(peer.Root(), nullptr);
}

TEST_F(MerrowOopTree, FillMakesTheRootOnlyWhenThereIsNone) {
  peer.FillTree(0);
  ASSERT_NE(peer.Root(), nullptr);
  EXPECT_EQ(support::TreeShapeText(ShapeOf(peer.Root())), "C:()");
  EXPECT_EQ(peer.Root()->Parent, nullptr);
  Plant("C:(a b(c))");
  BListEntry* const root = peer.Root();
  peer.FillTree(10);
  EXPECT_EQ(peer.Root(), root) << "an existing root stays";
  const support::TreeShape grown = ShapeOf(peer.Root());
  // The two planted children stay in front, and a fill with budget adds at least one more, so
  // three is the least. The assertion also guards the indexing below.
  ASSERT_GE(grown.children.size(), 3u);
  EXPECT_EQ(support::TreeShapeText(grown.children[0]), "a");
  EXPECT_EQ(support::TreeShapeText(grown.children[1]), "b(c)");
}

TEST_F(MerrowOopTree, ListingOfARootAloneIsOneLine) {
  peer.FillTree(0);
  peer.ListTree(peer.Root(), 1);
  EXPECT_EQ(session.ListLines(), std::vector<std::string>{"C: (LIST)"});
}

TEST_F(MerrowOopTree, ListingIsPreOrderIndentedTwoBlanksPerLevel) {
  Plant(support::kSampleTree);
  peer.ListTree(peer.Root(), 1);
  // An empty list is marked like any other: e has (LIST) although no deeper line follows it. The
  // two y lines differ in indentation alone, the first being in n and the second in m.
  const std::vector<std::string> expected = {"C: (LIST)",      "  abc (LIST)", "    de",         "    a",
                                             "    sub (LIST)", "      x",      "    e (LIST)",   "  a",
                                             "  p (LIST)",     "    k (LIST)", "      r (LIST)", "        q",
                                             "  sub (LIST)",   "    a",        "    q",          "  m (LIST)",
                                             "    n (LIST)",   "      y",      "    y",          "  z"};
  EXPECT_EQ(session.ListLines(), expected);
}

TEST_F(MerrowOopTree, ListingStartsAtTheLevelGiven) {
  Plant("C:(l(a))");
  // The level is a starting number from the caller, not the depth in the tree. Starting at 3, the
  // root gets 2 * (3 - 1) = 4 blanks, its child 6 and the grandchild 8.
  peer.ListTree(peer.Root(), 3);
  EXPECT_EQ(session.ListLines(), (std::vector<std::string>{"    C: (LIST)", "      l (LIST)", "        a"}));
}

// Depth first: an entry before its children, an earlier child's whole sub-tree before a later child.
TEST_F(MerrowOopTree, FindPathGivesThePathOfTheFirstEntryInPreOrder) {
  Plant(support::kSampleTree);
  // Several names occur more than once: a is also a child of the root, yet the one in abc comes
  // first. The last three rows must find nothing, since case counts and ab is merely the beginning
  // of abc; a miss gives an empty path.
  const std::pair<const char*, const char*> cases[] = {{"C:", "C:"},
                                                       {"a", "C:\\abc\\a"},
                                                       {"sub", "C:\\abc\\sub"},
                                                       {"x", "C:\\abc\\sub\\x"},
                                                       {"e", "C:\\abc\\e"},
                                                       {"abc", "C:\\abc"},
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

// With the budget 1 the first child spends it: a leaf ends the fill at once; a sub-list takes the
// budget below 0, so that it and every level above it make all of their drawn children.
TEST_F(MerrowOopTree, FillOfOneIsOneLeafOrRunsPastTheBudget) {
  int leaves = 0;
  int lists = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    FillFromSeed(peer, seed, 1);
    const support::TreeShape tree = ShapeOf(peer.Root());
    ASSERT_FALSE(tree.children.empty()) << "seed " << seed;
    if (!tree.children[0].isList) {
      // The draw may have asked for more children, but the leaf brings the budget to exactly 0 and
      // the step stops after it.
      EXPECT_EQ(tree.children.size(), 1u) << "seed " << seed;
      EXPECT_EQ(peer.Remaining(), 0) << "seed " << seed;
      ++leaves;
    } else {
      // The walk includes the root, which costs no budget, hence the 1 taken off. If 7 entries
      // were made, the budget of 1 must have ended at -6.
      const int made = static_cast<int>(EntriesInPreOrder(peer.Root()).size()) - 1;
      EXPECT_LT(peer.Remaining(), 0) << "seed " << seed;
      EXPECT_EQ(made, 1 - peer.Remaining()) << "seed " << seed;
      ++lists;
    }
  }
  // Both endings have to turn up among the seeds; otherwise one branch above would go unchecked
  // while the test passed.
  EXPECT_GT(leaves, 0);
  EXPECT_GT(lists, 0) << "no seed began with a sub-list";
}

// FindPath for every name of a generated tree gives the first in pre-order.
TEST_F(MerrowOopTree, FindPathOfEveryGeneratedNameIsTheFirstInPreOrder) {
  FillFromSeed(peer, 11, 300);
  std::vector<std::string> seen;
  // The walk starts with the root, so its name is looked up as well.
  for (BSingleEntry* entry : EntriesInPreOrder(peer.Root())) {
    const std::string name(entry->Name.View());
    // A repeated name is skipped, because FindPath answers with the earlier entry and the path of
    // this later one would not match.
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
      continue;
    }
    seen.push_back(name);
    // Compares two routes to one path: a search by name from the root, and the path the entry
    // itself reports.
    EXPECT_EQ(Path(name.c_str()), std::string(entry->EntryPath().View()));
  }
  EXPECT_EQ(Path("X"), "");
}

}  // namespace
