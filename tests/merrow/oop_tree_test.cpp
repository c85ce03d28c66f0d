// The tree operations of the merrow-oop window: the engine suites that apply to it, the root that only
// a fill makes, and what its rule of stopping a step only at exactly 0 does to the budget.
#include <gtest/gtest.h>

#include "oop/engine.h"
#include "tests/support/tree_engine_tests.h"
#include "tests/support/tree_shape.h"

// The suites are declared in namespace support, where their instantiation must stand. Each suite is
// either instantiated here or named as not applying to this engine.
namespace support {

INSTANTIATE_TYPED_TEST_SUITE_P(Merrow, TreeEngine, MerrowOop, DesignName);
INSTANTIATE_TYPED_TEST_SUITE_P(Merrow, PreOrderSearch, MerrowOop, DesignName);
INSTANTIATE_TYPED_TEST_SUITE_P(Merrow, CountFirst, MerrowOop, DesignName);
INSTANTIATE_TYPED_TEST_SUITE_P(Merrow, EntryDestruction, MerrowOop, DesignName);

// A step stops only at exactly 0.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StopOnceSpent);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ChainedOvershoot);

}  // namespace support

namespace {

using MerrowOopTree = support::EngineWindow<MerrowOop>;

TEST_F(MerrowOopTree, FillMakesTheRootOnlyWhenThereIsNone) {
  peer.FillTree(0);
  ASSERT_NE(peer.Root(), nullptr);
  EXPECT_EQ(support::TreeShapeText(MerrowOop::ShapeOf(peer.Root())), "C:()");
  EXPECT_EQ(peer.Root()->Parent, nullptr);
  Plant("C:(a b(c))");
  BListEntry* const root = peer.Root();
  peer.FillTree(10);
  EXPECT_EQ(peer.Root(), root) << "an existing root stays";
  const support::TreeShape grown = MerrowOop::ShapeOf(peer.Root());
  ASSERT_GE(grown.children.size(), 3u);
  EXPECT_EQ(support::TreeShapeText(grown.children[0]), "a");
  EXPECT_EQ(support::TreeShapeText(grown.children[1]), "b(c)");
}

// With the budget 1 the first child spends it: a leaf ends the fill at once; a sub-list takes the
// budget below 0, so that it and every level above it make all of their drawn children.
TEST_F(MerrowOopTree, FillOfOneIsOneLeafOrRunsPastTheBudget) {
  int leaves = 0;
  int lists = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    MerrowOop::FillFromSeed(peer, seed, 1);
    const support::TreeShape tree = MerrowOop::ShapeOf(peer.Root());
    ASSERT_FALSE(tree.children.empty()) << "seed " << seed;
    if (!tree.children[0].isList) {
      EXPECT_EQ(tree.children.size(), 1u) << "seed " << seed;
      EXPECT_EQ(peer.Remaining(), 0) << "seed " << seed;
      ++leaves;
    } else {
      const int made = static_cast<int>(MerrowOop::InPreOrder(peer.Root()).size()) - 1;
      EXPECT_LT(peer.Remaining(), 0) << "seed " << seed;
      EXPECT_EQ(made, 1 - peer.Remaining()) << "seed " << seed;
      ++lists;
    }
  }
  EXPECT_GT(leaves, 0);
  EXPECT_GT(lists, 0) << "no seed began with a sub-list";
}

}  // namespace
