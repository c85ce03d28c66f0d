#include "framework/pointer_array.h"

#include <cstring>
#include <limits>

namespace framework {

void PointerArray::Grow() {
  if (capacity_ > std::numeric_limits<int>::max() / 2) {
    throw OutOfMemory();
  }
  const int capacity = capacity_ == 0 ? 4 : 2 * capacity_;
  auto* const elements = static_cast<RootObject**>(Allocate(StorageSize(capacity)));
  if (size_ != 0) {
    std::memcpy(elements, elements_, static_cast<std::size_t>(size_) * sizeof(RootObject*));
  }
  Release(elements_, StorageSize(capacity_));
  elements_ = elements;
  capacity_ = capacity;
}

}  // namespace framework
