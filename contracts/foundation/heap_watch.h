// What a small-block heap (foundation/small_block_heap.h) tells of itself: what it holds from the
// system, and each block it serves and takes back, to a watcher.
#pragma once

#include <cstddef>

namespace foundation {

// What a heap holds from the system for its small blocks: chunks with blocks in use or to be taken
// from, emptied chunks kept aside, and the blocks in use.
struct HeapUsage {
  std::size_t chunks = 0;
  std::size_t spareChunks = 0;
  std::size_t blocks = 0;
};

// For tests that count allocations or make them fail: told of every small block a heap serves and
// takes back (large ones go through the system allocator, where such tests see them already).
struct HeapWatcher {
  // Before each small block is served: false refuses it, as when no memory is left.
  bool (*allow)(std::size_t size) noexcept;
  void (*released)() noexcept;
};

}  // namespace foundation
