/*
 * Checks that component exceptions carry their message, can be caught by their base classes and,
 * for EOutOfMemory, are raised without using the global operator new.
 */
#include "components/exceptions.h"

#include <gtest/gtest.h>

#include "tests/support/allocation_failure.h"

namespace {

TEST(ExceptionsTest, CarryTheirMessageAndAreCaughtByClass) {
  try {
    throw EListError("List index out of bounds (5)");
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().View(), "List index out of bounds (5)");
    EXPECT_STREQ(e.what(), "List index out of bounds (5)");
    // Caught as the base by reference, the object keeps its own class; catching by value would cut
    // it down to Exception.
    EXPECT_NE(dynamic_cast<const EListError*>(&e), nullptr);
  }
  try {
    throw EConvertError("bad");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "bad");
  }
}

TEST(ExceptionsTest, RaisingOutOfMemoryNeedsNoMemory) {
  const long before = allocation::Count();
  try {
    throw EOutOfMemory();
  } catch (const Exception& e) {
    // Compared first in the handler, before any other step could allocate.
    EXPECT_EQ(allocation::Count(), before);
    EXPECT_EQ(e.Message().View(), "Out of memory");
  }
}

}  // namespace
