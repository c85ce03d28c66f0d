// The typed test suites of the Ostra and Merrow tree engines, each engine described by its traits (see
// tests/support/engine_traits.h). A test program holds one engine. In namespace support it instantiates
// each suite that applies to its engine, prefixed with the family's name and named after the design,
//   INSTANTIATE_TYPED_TEST_SUITE_P(Ostra, TreeEngine, OstraOop, DesignName);
// and names each other one as not applying, GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CountFirst),
// so that a suite it leaves out fails its run. TreeEngine applies to every engine; each other suite to
// the engines whose facts it names, which it checks as it is instantiated.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "components/text.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/design_name.h"
#include "tests/support/engine_traits.h"
#include "tests/support/generated_name.h"
#include "tests/support/tree_shape.h"

namespace support {

// The window of the program under test, with its tree and its tree operations at hand.
template <class E>
class EngineWindow : public testing::Test {
 protected:
  using List = typename E::List;

  // Puts `shape` under the root in place of the tree it holds.
  void Plant(std::string_view shape) {
    const typename E::Tree old(std::exchange(peer.Root(), E::Build(ParseTreeShape(shape)).release()));
  }

  std::string Path(List* list, const char* name) { return std::string(peer.FindPath(list, name).View()); }
  std::string Path(const char* name) { return Path(peer.Root(), name); }

  typename E::Session session = E::Open();
  typename E::Peer peer = E::PeerOf(session);
};

// ---- Every engine.

template <class E>
class TreeEngine : public EngineWindow<E> {};
TYPED_TEST_SUITE_P(TreeEngine);

TYPED_TEST_P(TreeEngine, ResetRootLeavesAFreshEmptyRootOrNone) {
  using E = TypeParam;
  EXPECT_EQ(this->peer.Root(), nullptr) << "a new window holds no tree";
  this->peer.ResetRoot();
  if constexpr (E::kFacts.resetKeepsARoot) {
    ASSERT_NE(this->peer.Root(), nullptr);
  } else {
    EXPECT_EQ(this->peer.Root(), nullptr);
  }
  this->Plant(kSampleTree);
  this->peer.ResetRoot();
  if constexpr (E::kFacts.resetKeepsARoot) {
    ASSERT_NE(this->peer.Root(), nullptr);
    EXPECT_TRUE(E::IsList(this->peer.Root()));
    EXPECT_EQ(E::NameOf(this->peer.Root()), String("C:"));
    if constexpr (E::kFacts.linksParents) {
      EXPECT_EQ(E::ParentOf(this->peer.Root()), nullptr);
    }
    EXPECT_EQ(E::ChildCount(this->peer.Root()), 0);
  } else {
    EXPECT_EQ(this->peer.Root(), nullptr);
  }
}

TYPED_TEST_P(TreeEngine, ListingOfAFreshRootIsOneLine) {
  TypeParam::FreshRoot(this->peer);
  this->peer.ListTree(this->peer.Root(), 1);
  EXPECT_EQ(this->session.ListLines(),
            std::vector<std::string>{"C:" + std::string(TypeParam::kFacts.listMarker)});
}

TYPED_TEST_P(TreeEngine, ListingIsPreOrderIndentedTwoBlanksPerLevelWithListsMarked) {
  const std::string m(TypeParam::kFacts.listMarker);
  this->Plant(kSampleTree);
  this->peer.ListTree(this->peer.Root(), 1);
  const std::vector<std::string> expected = {
      "C:" + m, "  abc" + m, "    de",    "    a",       "    sub" + m, "      x",   "    e" + m,
      "  a",    "  p" + m,   "    k" + m, "      r" + m, "        q",   "  sub" + m, "    a",
      "    q",  "  m" + m,   "    n" + m, "      y",     "    y",       "  z"};
  EXPECT_EQ(this->session.ListLines(), expected);
}

TYPED_TEST_P(TreeEngine, ListingStartsAtTheLevelGiven) {
  const std::string m(TypeParam::kFacts.listMarker);
  this->Plant("C:(l(a) b)");
  this->peer.ListTree(this->peer.Root(), 3);
  EXPECT_EQ(this->session.ListLines(),
            (std::vector<std::string>{"    C:" + m, "      l" + m, "        a", "      b"}));
}

// What a search finds in the sample tree, by search order.
struct SearchCase {
  const char* name;
  const char* preOrder;       // "" when nothing is found
  const char* childrenFirst;  // likewise
};

template <class E>
std::string Expected(const SearchCase& search) {
  return E::kFacts.search == SearchOrder::PreOrder ? search.preOrder : search.childrenFirst;
}

// Several entries share the names a, sub, q and y, so that the two orders find different ones.
TYPED_TEST_P(TreeEngine, FindPathFromTheRootGivesThePathOfTheFirstEntryInSearchOrder) {
  this->Plant(kSampleTree);
  const SearchCase cases[] = {{"C:", "C:", ""},
                              {"a", "C:\\abc\\a", "C:\\a"},
                              {"sub", "C:\\abc\\sub", "C:\\sub"},
                              {"x", "C:\\abc\\sub\\x", "C:\\abc\\sub\\x"},
                              {"e", "C:\\abc\\e", "C:\\abc\\e"},
                              {"abc", "C:\\abc", "C:\\abc"},
                              {"q", "C:\\p\\k\\r\\q", "C:\\p\\k\\r\\q"},
                              {"y", "C:\\m\\n\\y", "C:\\m\\y"},
                              {"z", "C:\\z", "C:\\z"},
                              {"X", "", ""},
                              {"A", "", ""},
                              {"ab", "", ""}};
  for (const SearchCase& search : cases) {
    EXPECT_EQ(this->Path(search.name), Expected<TypeParam>(search)) << "FindPath for " << search.name;
  }
}

// A list, and entries of its name below it: pre-order tests the list itself first.
TYPED_TEST_P(TreeEngine, FindPathTestsAListBeforeTheEntriesBelowIt) {
  this->Plant("C:(p(q(p C:)))");
  const SearchCase cases[] = {
      {"p", "C:\\p", "C:\\p"}, {"q", "C:\\p\\q", "C:\\p\\q"}, {"C:", "C:", "C:\\p\\q\\C:"}};
  for (const SearchCase& search : cases) {
    EXPECT_EQ(this->Path(search.name), Expected<TypeParam>(search)) << "FindPath for " << search.name;
  }
}

// Only the sub-tree of the list searched from; its own name only in pre-order.
TYPED_TEST_P(TreeEngine, FindPathFromASubListSearchesOnlyItsSubTree) {
  using E = TypeParam;
  this->Plant(kSampleTree);
  typename E::List* sub = E::AsList(E::ChildAt(this->peer.Root(), 3));
  ASSERT_EQ(E::NameOf(sub), String("sub"));
  // Paths from sub, which holds a and q.
  const SearchCase cases[] = {
      {"sub", "sub", ""}, {"a", "sub\\a", "sub\\a"}, {"q", "sub\\q", "sub\\q"}, {"x", "", ""}, {"z", "", ""}};
  const std::string above = E::kFacts.pathFrom == PathFrom::Root ? "C:\\" : "";
  for (const SearchCase& search : cases) {
    const std::string path = Expected<E>(search);
    EXPECT_EQ(this->Path(sub, search.name), path.empty() ? path : above + path)
        << "FindPath for " << search.name;
  }
}

TYPED_TEST_P(TreeEngine, FillWithoutBudgetAddsNothing) {
  using E = TypeParam;
  for (const int budget : {0, -1, -100}) {
    this->peer.ResetRoot();
    this->peer.FillTree(budget);
    ASSERT_NE(this->peer.Root(), nullptr) << "budget " << budget;
    EXPECT_EQ(E::ChildCount(this->peer.Root()), 0) << "budget " << budget;
    EXPECT_EQ(this->peer.Remaining(), budget);
  }
}

// The draws alone decide the tree: their order, their ranges and where the budget is counted.
TYPED_TEST_P(TreeEngine, FillGrowsTheTreeTheDrawsDictate) {
  using E = TypeParam;
  for (const int budget : {1, 2, 100, 1000}) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
      const ExpectedFill expected = E::ExpectedFillFrom(seed, budget);
      E::FillFromSeed(this->peer, seed, budget);
      ASSERT_EQ(TreeShapeText(E::ShapeOf(this->peer.Root())), TreeShapeText(expected.tree))
          << "budget " << budget << ", seed " << seed;
      ASSERT_EQ(this->peer.Remaining(), expected.remaining) << "budget " << budget << ", seed " << seed;
    }
  }
}

// Whatever the rule, a fill makes its budget and what it overshoots by, of generated names; every sub-list
// gets one growth step of 1 to 25 children; where entries know their list, each names the one holding it.
TYPED_TEST_P(TreeEngine, FillMakesTheBudgetAndTheOvershootOfGeneratedEntries) {
  using E = TypeParam;
  const std::pair<int, unsigned> fills[] = {{100, 200}, {1000, 5}, {2000, 5}};
  for (const auto& [budget, seeds] : fills) {
    for (unsigned seed = 1; seed <= seeds; ++seed) {
      E::FillFromSeed(this->peer, seed, budget);
      const std::vector<typename E::Entry*> entries = E::InPreOrder(this->peer.Root());
      const int made = static_cast<int>(entries.size()) - 1;
      const int remaining = this->peer.Remaining();
      ASSERT_LE(remaining, 0) << "budget " << budget << ", seed " << seed;
      EXPECT_EQ(made, budget - remaining) << "budget " << budget << ", seed " << seed;
      for (std::size_t i = 1; i < entries.size(); ++i) {
        const typename E::Entry* entry = entries[i];
        const char* name = E::NameOf(entry).c_str();
        ASSERT_TRUE(IsGeneratedName(E::NameOf(entry).View())) << "seed " << seed << ": " << name;
        if (E::IsList(entry)) {
          EXPECT_GE(E::ChildCount(entry), 1) << "seed " << seed << ": " << name;
          EXPECT_LE(E::ChildCount(entry), 25) << "seed " << seed << ": " << name;
        }
      }
      if constexpr (E::kFacts.linksParents) {
        EXPECT_EQ(E::ParentOf(entries[0]), nullptr);
        for (const typename E::Entry* list : entries) {
          for (int i = 0; i < E::ChildCount(list); ++i) {
            ASSERT_EQ(E::ParentOf(E::ChildAt(list, i)), list) << "seed " << seed;
          }
        }
      }
    }
  }
}

TYPED_TEST_P(TreeEngine, FreeingTheRootReleasesTheWholeTree) {
  using E = TypeParam;
  const long live = allocation::Live();
  typename E::Tree root = E::Build(ParseTreeShape(kSampleTree));
  const String kept = E::NameOf(E::ChildAt(root.get(), 0));
  EXPECT_EQ(kept.RefCount(), 2);
  root.reset();
  EXPECT_EQ(kept.RefCount(), 1);
  EXPECT_EQ(allocation::Live(), live + 1) << "only the kept name's storage may remain";
}

// Each allocation of a fill fails in turn. What the fill made stays under the root until the next
// ResetRoot; nothing is lost on the way, not even a sub-list that was still growing.
TYPED_TEST_P(TreeEngine, FailedAllocationDuringAFillLeavesNothingBehindTheNextReset) {
  using E = TypeParam;
  const long failures = allocation::FailEachAllocation(
      [this] {
        try {
          E::FillFromSeed(this->peer, 3, 100);
          this->peer.ResetRoot();
        } catch (...) {
          // What the next button press does first.
          this->peer.ResetRoot();
          throw;
        }
      },
      E::kRaises);
  EXPECT_GT(failures, 200);
}

REGISTER_TYPED_TEST_SUITE_P(
    TreeEngine, ResetRootLeavesAFreshEmptyRootOrNone, ListingOfAFreshRootIsOneLine,
    ListingIsPreOrderIndentedTwoBlanksPerLevelWithListsMarked, ListingStartsAtTheLevelGiven,
    FindPathFromTheRootGivesThePathOfTheFirstEntryInSearchOrder, FindPathTestsAListBeforeTheEntriesBelowIt,
    FindPathFromASubListSearchesOnlyItsSubTree, FillWithoutBudgetAddsNothing, FillGrowsTheTreeTheDrawsDictate,
    FillMakesTheBudgetAndTheOvershootOfGeneratedEntries, FreeingTheRootReleasesTheWholeTree,
    FailedAllocationDuringAFillLeavesNothingBehindTheNextReset);

// ---- The engines that search in pre-order.

template <class E>
class PreOrderSearch : public EngineWindow<E> {
  static_assert(E::kFacts.search == SearchOrder::PreOrder);
};
TYPED_TEST_SUITE_P(PreOrderSearch);

TYPED_TEST_P(PreOrderSearch, FindPathOfEveryGeneratedNameIsTheFirstInPreOrder) {
  using E = TypeParam;
  E::FillFromSeed(this->peer, 11, 300);
  std::vector<std::string> seen;
  for (typename E::Entry* entry : E::InPreOrder(this->peer.Root())) {
    const std::string name(E::NameOf(entry).View());
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
      continue;
    }
    seen.push_back(name);
    EXPECT_EQ(this->Path(name.c_str()), std::string(entry->EntryPath().View()));
  }
  EXPECT_EQ(this->Path("X"), "");
}

REGISTER_TYPED_TEST_SUITE_P(PreOrderSearch, FindPathOfEveryGeneratedNameIsTheFirstInPreOrder);

// ---- The engines whose growth step stops as soon as the budget is spent, at 0 or below.

template <class E>
class StopOnceSpent : public EngineWindow<E> {
  static_assert(E::kFacts.budget != BudgetRule::FirstStopAtZero);
};
TYPED_TEST_SUITE_P(StopOnceSpent);

// With the budget 1 the first child of every step ends it: a chain of sub-lists down to one leaf.
TYPED_TEST_P(StopOnceSpent, FillOfOneMakesAChainEndingInALeaf) {
  using E = TypeParam;
  int longest = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    E::FillFromSeed(this->peer, seed, 1);
    int lists = 0;
    const typename E::Entry* entry = this->peer.Root();
    for (; E::IsList(entry); ++lists) {
      ASSERT_EQ(E::ChildCount(entry), 1) << "seed " << seed;
      entry = E::ChildAt(entry, 0);
    }
    const int k = lists - 1;
    EXPECT_EQ(this->peer.Remaining(), -k) << "seed " << seed;
    longest = std::max(longest, k);
  }
  EXPECT_GE(longest, 1) << "no seed made a sub-list; the chain was never tested";
}

REGISTER_TYPED_TEST_SUITE_P(StopOnceSpent, FillOfOneMakesAChainEndingInALeaf);

// ---- The engines that count a child before anything is drawn for it: the entries in pre-order are
// the entries in the order counted.

template <class E>
class CountFirst : public EngineWindow<E> {
  static_assert(E::kFacts.budget != BudgetRule::AfterSubTree);
};
TYPED_TEST_SUITE_P(CountFirst);

// The budget's last unit goes to the hundredth entry. A leaf there ends the fill at exactly the
// budget; a sub-list there goes beyond it.
TYPED_TEST_P(CountFirst, ExactlyTheBudgetWhenTheLastUnitGoesToALeaf) {
  using E = TypeParam;
  int exact = 0;
  int beyond = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    E::FillFromSeed(this->peer, seed, 100);
    const auto entries = E::InPreOrder(this->peer.Root());
    const int made = static_cast<int>(entries.size()) - 1;
    const int remaining = this->peer.Remaining();
    ASSERT_EQ(made, 100 - remaining) << "seed " << seed;
    if (E::IsList(entries[100])) {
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

REGISTER_TYPED_TEST_SUITE_P(CountFirst, ExactlyTheBudgetWhenTheLastUnitGoesToALeaf);

// ---- The engines that count first and stop once spent (both plain designs).

template <class E>
class ChainedOvershoot : public EngineWindow<E> {
  static_assert(E::kFacts.budget == BudgetRule::First);
};
TYPED_TEST_SUITE_P(ChainedOvershoot);

// Beyond the budget only by the chain below the entry that spent it: the last entries made lie at the
// bottom of the last-child spine, the -Remaining lists of the overshoot, each with one child, above the
// leaf that ends the fill.
TYPED_TEST_P(ChainedOvershoot, FillOfAHundredOvershootsOnlyByAChainOfSubLists) {
  using E = TypeParam;
  int overshoots = 0;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    E::FillFromSeed(this->peer, seed, 100);
    const int remaining = this->peer.Remaining();
    ASSERT_LE(remaining, 0) << "seed " << seed;
    overshoots += remaining < 0 ? 1 : 0;
    std::vector<const typename E::Entry*> spine;
    for (const typename E::Entry* entry = this->peer.Root(); E::ChildCount(entry) > 0;) {
      entry = E::ChildAt(entry, E::ChildCount(entry) - 1);
      spine.push_back(entry);
    }
    ASSERT_GE(static_cast<int>(spine.size()), 1 - remaining) << "seed " << seed;
    EXPECT_FALSE(E::IsList(spine.back())) << "seed " << seed;
    for (int i = 0; i < -remaining; ++i) {
      EXPECT_EQ(E::ChildCount(spine[spine.size() - 2 - static_cast<std::size_t>(i)]), 1) << "seed " << seed;
    }
  }
  EXPECT_GT(overshoots, 0) << "no seed overshot; the overshoot was never tested";
}

REGISTER_TYPED_TEST_SUITE_P(ChainedOvershoot, FillOfAHundredOvershootsOnlyByAChainOfSubLists);

// ---- The engines whose entries of every kind have a virtual destructor.

// The names of the Recording entries, in the order destroyed.
inline std::vector<std::string>& DestructionLog() {
  static std::vector<std::string> log;
  return log;
}

// An entry of the engine's `Kind` that logs its name as it goes, before the destructor of its kind
// frees any children.
template <class E, class Kind>
class Recording : public Kind {
 public:
  using Kind::Kind;
  ~Recording() override { DestructionLog().emplace_back(E::NameOf(this).View()); }
};

template <class E>
class EntryDestruction : public testing::Test {
  static_assert(std::has_virtual_destructor_v<typename E::Entry>);
};
TYPED_TEST_SUITE_P(EntryDestruction);

TYPED_TEST_P(EntryDestruction, FreesChildrenFirstToLastEachSubTreeInFull) {
  using E = TypeParam;
  using Leaf = Recording<E, typename E::Entry>;
  using List = Recording<E, typename E::List>;
  DestructionLog().clear();
  auto root = E::template Create<List>("C:");
  E::Adopt(*root, E::template Create<Leaf>("a"));
  List& list = E::Adopt(*root, E::template Create<List>("l"));
  E::Adopt(list, E::template Create<Leaf>("b"));
  E::Adopt(E::Adopt(list, E::template Create<List>("m")), E::template Create<Leaf>("c"));
  E::Adopt(*root, E::template Create<Leaf>("d"));
  root.reset();
  EXPECT_EQ(DestructionLog(), (std::vector<std::string>{"C:", "a", "l", "b", "m", "c", "d"}));
}

REGISTER_TYPED_TEST_SUITE_P(EntryDestruction, FreesChildrenFirstToLastEachSubTreeInFull);

}  // namespace support
