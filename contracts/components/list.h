// An ordered list of untyped pointers, read by 0-based index. It never owns its items.
#pragma once

#include "components/object.h"

class TList : public TObject {
 public:
  TList() noexcept = default;
  // Releases the list's own storage, never the items.
  ~TList() override;

  // Appends at the end; returns the new item's index.
  int Add(void* item) {
    if (count_ == capacity_) {
      Grow();
    }
    items_[count_] = item;
    return count_++;
  }
  int Count() const noexcept { return count_; }
  // The item at `index`; raises EListError outside 0 to Count - 1.
  void* Get(int index) const {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(count_)) {
      RaiseIndexError(index);
    }
    return items_[index];
  }
  // The first index holding `item`, scanning from index 0; -1 when none does.
  int IndexOf(const void* item) const noexcept {
    for (int index = 0; index < count_; ++index) {
      if (items_[index] == item) {
        return index;
      }
    }
    return -1;
  }

 private:
  void Grow();
  [[noreturn]] static void RaiseIndexError(int index);
  void** items_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
};
