// The tree operations of the ostra-oop window: the engine suites that apply to it, and what its rule of
// counting a child only once its sub-tree is grown does to the budget.
#include <gtest/gtest.h>

#include "oop/engine.h"
#include "tests/support/tree_engine_tests.h"

// The suites are declared in namespace support, where their instantiation must stand. Each suite is
// either instantiated here or named as not applying to this engine.
namespace support {

INSTANTIATE_TYPED_TEST_SUITE_P(Ostra, TreeEngine, OstraOop, DesignName);
INSTANTIATE_TYPED_TEST_SUITE_P(Ostra, PreOrderSearch, OstraOop, DesignName);
INSTANTIATE_TYPED_TEST_SUITE_P(Ostra, StopOnceSpent, OstraOop, DesignName);
INSTANTIATE_TYPED_TEST_SUITE_P(Ostra, EntryDestruction, OstraOop, DesignName);

// It counts a child only once its sub-tree is grown.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CountFirst);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ChainedOvershoot);

}  // namespace support

namespace {

using OopTree = support::EngineWindow<OstraOop>;

// The budget ran out at level 1 - Remaining; each list on the way there counts on the way out, and is the
// last child of its list.
TEST_F(OopTree, FillOfAHundredOvershootsByTheEnclosingLists) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    OstraOop::FillFromSeed(peer, seed, 100);
    const TSingleEntry* spine = peer.Root();
    for (int level = 1; level <= -peer.Remaining(); ++level) {
      spine = OstraOop::ChildAt(spine, OstraOop::ChildCount(spine) - 1);
      ASSERT_TRUE(OstraOop::IsList(spine)) << "seed " << seed << ", level " << level;
    }
  }
}

}  // namespace
