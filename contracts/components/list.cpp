#include "components/list.h"

#include <cstring>
#include <limits>

#include "components/exceptions.h"
#include "components/format.h"

namespace {

// Doubling from a first block of 4 keeps appending linear; most lists of a tree hold a few dozen items.
constexpr int kFirstCapacity = 4;

}  // namespace

TList::~TList() {
  components::detail::Release(items_);
}

void TList::Grow() {
  constexpr int kLargest = std::numeric_limits<int>::max();
  if (capacity_ >= kLargest) {
    throw EOutOfMemory();
  }
  const int capacity =
      capacity_ == 0 ? kFirstCapacity : (capacity_ > kLargest / 2 ? kLargest : 2 * capacity_);
  auto** const items =
      static_cast<void**>(components::detail::Allocate(static_cast<std::size_t>(capacity) * sizeof(void*)));
  if (count_ > 0) {
    std::memcpy(items, items_, static_cast<std::size_t>(count_) * sizeof(void*));
  }
  components::detail::Release(items_);
  items_ = items;
  capacity_ = capacity;
}

void TList::RaiseIndexError(int index) {
  throw EListError(Sprintf("List index out of bounds (%d)", index));
}
