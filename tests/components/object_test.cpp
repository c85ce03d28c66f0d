#include "components/object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "components/exceptions.h"
#include "components/list.h"
#include "components/text.h"
#include "tests/support/allocation_failure.h"

namespace {

// Its constructor sets none of its fields.
class Unset : public TObject {
 public:
  Unset() noexcept {}  // NOLINT(modernize-use-equals-default): must not value-initialise
  int number;
  double real;
  bool flag;
  void* pointer;
  char bytes[61];
  String name;
};

class Probe : public TObject {
 public:
  explicit Probe(bool& destroyed) noexcept : destroyed_(destroyed) {}
  ~Probe() override { destroyed_ = true; }

 private:
  bool& destroyed_;
};

// Allocates in its constructor: a text, then list storage.
class Composite : public TObject {
 public:
  explicit Composite(const char* name) : name_(name) {
    for (int i = 0; i < 10; ++i) {
      list_.Add(this);
    }
  }

 private:
  String name_;
  TList list_;
};

TEST(TObjectTest, NewObjectsAreZeroFilled) {
  // Leave garbage where the next object of this size is likely to land.
  for (int i = 0; i < 8; ++i) {
    void* dirty = std::malloc(sizeof(Unset));
    std::memset(dirty, 0xA5, sizeof(Unset));
    std::free(dirty);
  }
  for (int i = 0; i < 8; ++i) {
    Unset* object = new Unset;
    EXPECT_EQ(object->number, 0);
    EXPECT_EQ(object->real, 0.0);
    EXPECT_FALSE(object->flag);
    EXPECT_EQ(object->pointer, nullptr);
    for (const char byte : object->bytes) {
      EXPECT_EQ(byte, 0);
    }
    EXPECT_TRUE(object->name.IsEmpty());
    object->number = -1;
    std::memset(object->bytes, 0x5A, sizeof(object->bytes));
    Free(object);
  }
}

TEST(TObjectTest, FreeRunsTheVirtualDestructorAndReleases) {
  const long live = allocation::Live();
  bool destroyed = false;
  TObject* object = new Probe(destroyed);
  EXPECT_EQ(allocation::Live(), live + 1);
  Free(object);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(allocation::Live(), live);
}

TEST(TObjectTest, FreeOfNoneDoesNothing) {
  const long live = allocation::Live();
  Free(nullptr);
  EXPECT_EQ(allocation::Live(), live);
}

TEST(TObjectTest, EveryAllocationRaisesEOutOfMemoryAndLeaksNothing) {
  EXPECT_EQ(allocation::FailEachAllocation([] { Free(new Unset); }), 1);
  // The object's own storage, its name, and its list's storage: a failure after the first releases
  // what the constructor made so far, and the object's storage with it.
  EXPECT_GE(allocation::FailEachAllocation([] { Free(new Composite("entry")); }), 3);
}

}  // namespace
