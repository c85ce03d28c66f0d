/*
 * Manages the storage behind TList, which doubles when full.
 */
#include "components/list.h"

#include <cstring>
#include <limits>

#include "components/exceptions.h"
#include "components/format.h"

namespace {

// Doubling from a first block of 4 keeps appending linear; most lists of a tree hold a few dozen items.
constexpr int kFirstCapacity = 4;

// Allocate and Release are both given sizes from here, so capacity_ must match the block held.
std::size_t StorageSize(int capacity) noexcept {
  return static_cast<std::size_t>(capacity) * sizeof(void*);
}

}  // namespace

TList::~TList() {
  components::memory::Release(items_, StorageSize(capacity_));
}

void TList::Grow() {
  constexpr int kLargest = std::numeric_limits<int>::max();
  if (capacity_ >= kLargest) {
    throw EOutOfMemory();
  }
  const int capacity =
      capacity_ == 0 ? kFirstCapacity : (capacity_ > kLargest / 2 ? kLargest : 2 * capacity_);
  // Allocated before the old block is released, so a throw here leaves the list unchanged.
  auto** const items = static_cast<void**>(components::memory::Allocate(StorageSize(capacity)));
  // An empty list may have a null items_, which memcpy must not be given.
  if (count_ > 0) {
    std::memcpy(items, items_, static_cast<std::size_t>(count_) * sizeof(void*));
  }
  components::memory::Release(items_, StorageSize(capacity_));
  items_ = items;
  capacity_ = capacity;
}

void TList::RaiseIndexError(int index) {
  throw EListError(Sprintf("List index out of bounds (%d)", index));
}
