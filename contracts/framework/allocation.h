// The framework's one source of memory: objects, texts and arrays all come from here, so that running
// out of memory is one event with one answer, OutOfMemory.
#pragma once

#include <cstddef>
#include <new>

#include "framework/exceptions.h"

namespace framework {

// Inline: every entry of a tree, and every one of its names, passes through them.
inline void* Allocate(std::size_t size) {
  void* const storage = ::operator new(size, std::nothrow);
  if (storage == nullptr) {
    throw OutOfMemory();
  }
  return storage;
}

inline void Release(void* storage) noexcept {
  ::operator delete(storage);
}

}  // namespace framework
