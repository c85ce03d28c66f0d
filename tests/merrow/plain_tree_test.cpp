// The tree procedures of the merrow-plain window, on hand-built and on generated trees.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plain_tree_shapes.h"
#include "seeded_fill.h"
#include "tests/support/form_session.h"
#include "tests/support/tree_shape.h"

namespace {

class MerrowPlainTree : public testing::Test {
 protected:
  // Puts `shape` under Root in place of the tree it holds.
  void Plant(std::string_view shape) {
    delete std::exchange(peer.Root(), BuildTree(support::ParseTreeShape(shape)).release());
  }

  std::string Path(BListEntry* list, const char* name) {
    return std::string(peer.FindPath(list, name).View());
  }
  std::string Path(const char* name) { return Path(peer.Root(), name); }

  support::FormSession<TForm1> session{Form1};
  TForm1Peer peer{session.Form()};
};

TEST_F(MerrowPlainTree, ResetRootLeavesAFreshEmptyRoot) {
  EXPECT_EQ(peer.Root(), nullptr) << "a new window holds no tree";
  peer.ResetRoot();
  ASSERT_NE(peer.Root(), nullptr);
  Plant(support::kSampleTree);
  peer.ResetRoot();
  ASSERT_NE(peer.Root(), nullptr);
  EXPECT_TRUE(peer.Root()->IsList);
  EXPECT_EQ(peer.Root()->Name, String("C:"));
  EXPECT_EQ(peer.Root()->Parent, nullptr);
  EXPECT_EQ(peer.Root()->List->Count(), 0);
}

TEST_F(MerrowPlainTree, ListingOfAFreshRootIsOneLine) {
  peer.ResetRoot();
  peer.ListTree(peer.Root(), 1);
  EXPECT_EQ(session.ListLines(), std::vector<std::string>{"C: ###"});
}

TEST_F(MerrowPlainTree, ListingIsPreOrderWithListsMarked) {
  Plant(support::kSampleTree);
  peer.ListTree(peer.Root(), 1);
  const std::vector<std::string> expected = {
      "C: ###", "  abc ###", "    de",    "    a",       "    sub ###", "      x",   "    e ###",
      "  a",    "  p ###",   "    k ###", "      r ###", "        q",   "  sub ###", "    a",
      "    q",  "  m ###",   "    n ###", "      y",     "    y",       "  z"};
  EXPECT_EQ(session.ListLines(), expected);
}

TEST_F(MerrowPlainTree, ListingStartsAtTheLevelGiven) {
  Plant("C:(l(a) b)");
  peer.ListTree(peer.Root(), 3);
  EXPECT_EQ(session.ListLines(),
            (std::vector<std::string>{"    C: ###", "      l ###", "        a", "      b"}));
}

// Each list's direct children are compared before any of its sub-lists is entered; sub-lists are
// searched in full, in list order. The list the search starts from is never compared.
TEST_F(MerrowPlainTree, FindPathTestsDirectChildrenBeforeSubLists) {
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

// The path is built from the Parent links: it begins at the root whichever list the search started from.
TEST_F(MerrowPlainTree, FindPathBelowASubListNeverComparesThatList) {
  Plant(support::kSampleTree);
  auto* sub = static_cast<BListEntry*>(static_cast<BSingleEntry*>(peer.Root()->List->Get(3)));
  ASSERT_EQ(sub->Name, String("sub"));
  EXPECT_EQ(Path(sub, "sub"), "");
  EXPECT_EQ(Path(sub, "q"), "C:\\sub\\q");
  EXPECT_EQ(Path(sub, "x"), "");
}

// With the budget 1 the first child of every step ends it: a chain of sub-lists down to one leaf.
TEST_F(MerrowPlainTree, FillOfOneMakesAChainEndingInALeaf) {
  int longest = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    FillFromSeed(peer, seed, 1);
    int lists = 0;
    const BSingleEntry* entry = peer.Root();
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

// Beyond the budget only by the chain below the entry that spent it: each of the -Remaining lists of
// the overshoot holds one child.
TEST_F(MerrowPlainTree, FillOfAHundredOvershootsOnlyByAChainOfSubLists) {
  int overshoots = 0;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    FillFromSeed(peer, seed, 100);
    const int remaining = peer.Remaining();
    ASSERT_LE(remaining, 0) << "seed " << seed;
    overshoots += remaining < 0 ? 1 : 0;
    std::vector<const BSingleEntry*> spine;
    for (const BSingleEntry* entry = peer.Root(); ChildCount(entry) > 0;) {
      entry = ChildAt(entry, ChildCount(entry) - 1);
      spine.push_back(entry);
    }
    ASSERT_GE(static_cast<int>(spine.size()), 1 - remaining) << "seed " << seed;
    EXPECT_FALSE(IsList(spine.back())) << "seed " << seed;
    for (int i = 0; i < -remaining; ++i) {
      EXPECT_EQ(ChildCount(spine[spine.size() - 2 - static_cast<std::size_t>(i)]), 1) << "seed " << seed;
    }
  }
  EXPECT_GT(overshoots, 0) << "no seed overshot; the overshoot was never tested";
}

}  // namespace
