// The framework's one source of memory: objects, texts and arrays all come from here, so that running
// out of memory is one event with one answer, OutOfMemory. The blocks come from the framework's own
// heap (framework/heap.h), or, in a build without it, from the system allocator.
#pragma once

#include <cstddef>
#include <new>

#include "framework/exceptions.h"
#include "framework/heap.h"

namespace framework {

// Inline: every entry of a tree, and every one of its names, passes through them. Without the heap the
// throwing operator new is the shortest road to the allocator; catching costs nothing until memory
// runs out.
inline void* Allocate(std::size_t size) {
  if constexpr (heap::kManaged) {
    return heap::Allocate(size);
  } else {
    try {
      return ::operator new(size);
    } catch (const std::bad_alloc&) {
      throw OutOfMemory();
    }
  }
}

// Gives back storage from Allocate, with the size it was asked for.
inline void Release(void* storage, std::size_t size) noexcept {
  if constexpr (heap::kManaged) {
    heap::Release(storage, size);
  } else {
    ::operator delete(storage);
  }
}

}  // namespace framework
