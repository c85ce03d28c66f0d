// The tree procedures of the merrow-plain window: the engine suites that apply to it.
#include <gtest/gtest.h>

#include "plain/engine.h"
#include "tests/support/tree_engine_tests.h"

// The suites are declared in namespace support, where their instantiation must stand. Each suite is
// either instantiated here or named as not applying to this engine.
namespace support {

INSTANTIATE_TYPED_TEST_SUITE_P(Merrow, TreeEngine, MerrowPlain, DesignName);
INSTANTIATE_TYPED_TEST_SUITE_P(Merrow, StopOnceSpent, MerrowPlain, DesignName);
INSTANTIATE_TYPED_TEST_SUITE_P(Merrow, CountFirst, MerrowPlain, DesignName);
INSTANTIATE_TYPED_TEST_SUITE_P(Merrow, ChainedOvershoot, MerrowPlain, DesignName);

// It searches each list's children first, and a leaf has no virtual destructor.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PreOrderSearch);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EntryDestruction);

}  // namespace support
