// The framework's one source of memory: objects, texts and arrays all come from here, so that running
// out of memory is one event with one answer, OutOfMemory.
#pragma once

#include <cstddef>
#include <new>

#include "framework/exceptions.h"

namespace framework {

// Inline: every entry of a tree, and every one of its names, passes through them. The throwing
// operator new is the shortest road to the allocator; catching costs nothing until memory runs out.
inline void* Allocate(std::size_t size) {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    throw OutOfMemory();
  }
}

inline void Release(void* storage) noexcept {
  ::operator delete(storage);
}

}  // namespace framework
