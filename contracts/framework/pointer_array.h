// A growable array of object pointers, read by index. It starts empty; setting the element at index
// GetSize() grows it by one (Add does just that). Its destruction frees its own storage, never the
// objects it points to.
#pragma once

#include <cassert>
#include <cstddef>

#include "framework/root_object.h"

namespace framework {

class PointerArray {
 public:
  PointerArray() noexcept = default;
  ~PointerArray() { Release(elements_, StorageSize(capacity_)); }
  PointerArray(const PointerArray&) = delete;
  PointerArray& operator=(const PointerArray&) = delete;

  int GetSize() const noexcept { return size_; }
  // 0 <= index < GetSize().
  RootObject* GetAt(int index) const noexcept {
    assert(index >= 0 && index < size_);
    return elements_[index];
  }
  // 0 <= index <= GetSize(); at GetSize() the array grows by one. Raises OutOfMemory when it cannot
  // grow, and is then unchanged.
  void SetAtGrow(int index, RootObject* element) {
    assert(index >= 0 && index <= size_);
    if (index == size_) {
      if (size_ == capacity_) {
        Grow();
      }
      ++size_;
    }
    elements_[index] = element;
  }
  // Appends at the end; returns the new element's index.
  int Add(RootObject* element) {
    const int index = size_;
    SetAtGrow(index, element);
    return index;
  }

 private:
  // Doubles the storage (at least four elements), so that filling by appending stays linear.
  void Grow();
  static std::size_t StorageSize(int capacity) noexcept {
    return static_cast<std::size_t>(capacity) * sizeof(RootObject*);
  }

  RootObject** elements_ = nullptr;
  int size_ = 0;
  int capacity_ = 0;
};

}  // namespace framework
