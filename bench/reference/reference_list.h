// The references' child list: a separate heap object per list entry, its item storage growing to 4 and
// then doubling, read through a bounds-checked Get; both from the references' small-block allocator.
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "bench/reference/reference_pool.h"

namespace reference {

// Keeps untyped pointers in the order they were added and does not own what they point to.
// Destruction gives back only the array, so a holder that owns the items deletes them first, while
// Count and Get still reach them.
class List {
 public:
  List() noexcept = default;
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  ~List() {
    if (items_ != nullptr) {
      // The size must equal the one allocated, since the pool chooses by it between a chunk and
      // the system: with 8-byte pointers, capacity 128 makes 1024 bytes, still a chunk block, but
      // 256 makes 2048.
      pool::Release(items_, Bytes(capacity_));
    }
  }

  static void* operator new(std::size_t size) { return pool::Allocate(size); }
  static void operator delete(void* storage, std::size_t size) noexcept { pool::Release(storage, size); }

  void Add(void* item) {
    if (count_ == capacity_) {
      Grow();
    }
    items_[count_++] = item;
  }
  int Count() const noexcept { return count_; }
  void* Get(int index) const {
    // A negative index becomes a huge unsigned value, so one comparison rejects both ends.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(count_)) {
      throw std::out_of_range("list index");
    }
    return items_[index];
  }
  int IndexOf(const void* item) const noexcept {
    for (int index = 0; index < count_; ++index) {
      if (items_[index] == item) {
        return index;
      }
    }
    return -1;
  }

 private:
  void Grow() {
    const int capacity = capacity_ == 0 ? 4 : 2 * capacity_;
    // Allocated before any member changes, so a throw here leaves the list intact.
    auto** items = static_cast<void**>(pool::Allocate(Bytes(capacity)));
    if (count_ > 0) {
      std::memcpy(items, items_, sizeof(void*) * static_cast<std::size_t>(count_));
    }
    if (items_ != nullptr) {
      pool::Release(items_, Bytes(capacity_));
    }
    items_ = items;
    capacity_ = capacity;
  }

  static std::size_t Bytes(int capacity) noexcept {
    return sizeof(void*) * static_cast<std::size_t>(capacity);
  }

  void** items_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
};

}  // namespace reference
