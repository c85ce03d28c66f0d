// The tree procedures of the ostra-plain window: the engine suites that apply to it.
#include <gtest/gtest.h>

#include "plain/engine.h"
#include "tests/support/tree_engine_tests.h"

// The suites are declared in namespace support, where their instantiation must stand. Each suite is
// either instantiated here or named as not applying to this engine.
namespace support {

INSTANTIATE_TYPED_TEST_SUITE_P(Ostra, TreeEngine, OstraPlain, DesignName);
INSTANTIATE_TYPED_TEST_SUITE_P(Ostra, StopOnceSpent, OstraPlain, DesignName);
INSTANTIATE_TYPED_TEST_SUITE_P(Ostra, CountFirst, OstraPlain, DesignName);
INSTANTIATE_TYPED_TEST_SUITE_P(Ostra, ChainedOvershoot, OstraPlain, DesignName);
INSTANTIATE_TYPED_TEST_SUITE_P(Ostra, EntryDestruction, OstraPlain, DesignName);

// It searches each list's children first.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PreOrderSearch);

}  // namespace support
