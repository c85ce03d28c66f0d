// The framework's own heap: its objects (the root object's descendants, the entries among them), its
// texts and its arrays take their memory from here, through the framework's allocation
// (framework/allocation.h). A small-block heap (foundation/small_block_heap.h) of the framework's own,
// apart from any other library's: blocks up to kLargestSmallBlock in size classes of 8 bytes, carved
// from 64 KiB chunks; larger ones from the system allocator. Chunks emptied while a message is handled
// go back to the system when it is done.
//
// It serves the program's one thread; the sanitizers and memcheck see each of its blocks as one of
// the system allocator's.
#pragma once

#include <cstddef>

#include "foundation/heap_watch.h"

namespace framework::heap {

// Off (CMake VANTREL_FRAMEWORK_HEAP=OFF, for allocator studies): the framework's allocation takes
// every block from the system allocator and never comes here.
#if defined(VANTREL_FRAMEWORK_HEAP_OFF)
inline constexpr bool kManaged = false;
#else
inline constexpr bool kManaged = true;
#endif

inline constexpr std::size_t kChunkSize = std::size_t{64} * 1024;
inline constexpr std::size_t kLargestSmallBlock = 1024;

// `size` bytes, aligned to 8; raises OutOfMemory when no memory is left.
void* Allocate(std::size_t size);
// Gives back a block from Allocate, with the size it was asked for.
void Release(void* block, std::size_t size) noexcept;

// Gives the emptied chunks kept aside back to the system; the window calls it when a message is
// handled.
void ReturnSpareChunks() noexcept;

using Usage = foundation::HeapUsage;
Usage InUse() noexcept;

// Null stops watching.
using Watcher = foundation::HeapWatcher;
void Watch(const Watcher* watcher) noexcept;

}  // namespace framework::heap
