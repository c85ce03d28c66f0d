// The root class of the component library's objects.
#pragma once

#include <cstddef>
#include <cstring>

#include "components/memory_manager.h"

class TObject {
 public:
  TObject() noexcept = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  // The destructor of every object; `Free` runs it. Inline, so that an entry's destructor does not call
  // an empty one.
  virtual ~TObject() = default;

  // Every new object starts with all its storage zero (false, 0, none, the empty text), fields that a
  // constructor does not set included. Raises EOutOfMemory when no memory is left.
  static void* operator new(std::size_t size) {
    void* const storage = components::memory::Allocate(size);
    std::memset(storage, 0, size);
    return storage;
  }
  // Sized: the virtual destructor passes the size of the object's own class, which the manager needs.
  static void operator delete(void* storage, std::size_t size) noexcept {
    components::memory::Release(storage, size);
  }
};

// Runs the object's destructor and releases it; does nothing for none.
inline void Free(TObject* object) noexcept {
  delete object;
}
