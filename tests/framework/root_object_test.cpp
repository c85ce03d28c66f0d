/*
 * Checks run-time class information, dumping and allocation for the root class, with a small
 * derived class as the subject. Each derived class object points to its base's, and IsDerivedFrom
 * is tried in both directions along that link. The allocation test first shows that new and delete
 * balance, then makes new fail.
 */
#include "framework/root_object.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "framework/exceptions.h"
#include "tests/support/allocation_failure.h"

namespace framework {
namespace {

class Derived : public RootObject {
 public:
  static const RuntimeClass runtimeClass;
  const RuntimeClass* GetRuntimeClass() const noexcept override { return &runtimeClass; }
};
const RuntimeClass Derived::runtimeClass{"Derived", &RootObject::runtimeClass};

TEST(FrameworkRootObject, RuntimeClassNamesTheClassAndItsBases) {
  const Derived derived;
  const RootObject root;
  EXPECT_STREQ(derived.GetRuntimeClass()->name, "Derived");
  EXPECT_TRUE(derived.GetRuntimeClass()->IsDerivedFrom(RootObject::runtimeClass));
  EXPECT_TRUE(root.GetRuntimeClass()->IsDerivedFrom(RootObject::runtimeClass));
  EXPECT_FALSE(root.GetRuntimeClass()->IsDerivedFrom(Derived::runtimeClass));
  std::ostringstream dump;
  derived.Dump(dump);
  // Searching backwards from position 0 tests for a prefix; the address that follows can differ
  // between runs.
  EXPECT_EQ(dump.str().rfind("a Derived at ", 0), 0u) << dump.str();
  Archive archive(Archive::Direction::Store);
  RootObject().Serialize(archive);
  EXPECT_TRUE(archive.IsStoring());
  root.AssertValid();
}

TEST(FrameworkRootObject, AllocationThatFailsRaisesOutOfMemoryAndReleaseBalances) {
  const long before = allocation::Live();
  delete new Derived;
  EXPECT_EQ(allocation::Live(), before);
  allocation::FailNth failure(1);
  // new throws before delete is reached, so there is nothing to free.
  EXPECT_THROW(delete new Derived, OutOfMemory);
  EXPECT_TRUE(failure.Failed());
  EXPECT_STREQ(OutOfMemory().what(), "Out of memory.");
}

}  // namespace
}  // namespace framework
