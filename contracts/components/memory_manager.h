// The component library's memory manager: every object, text and list storage of the library comes
// from here. A small-block heap (foundation/small_block_heap.h) of the library's own: small blocks are
// carved from 64 KiB chunks taken from the system, one size class per chunk in steps of 8 bytes, and
// freed blocks go back to their chunk's free list. A chunk left with no block in use is kept aside for
// the next requests until the event handler under way is done, then goes back to the system. Blocks
// above kLargestSmallBlock are passed to the system allocator.
//
// The manager serves one thread, the program's user-interface thread: the first thread that asks owns
// it, and a request from any other thread ends the program with a message (the manager has no locks,
// and a second thread would corrupt its lists).
//
// Under AddressSanitizer free and never-used blocks are poisoned and every block has a poisoned red
// zone behind it; under valgrind's memcheck each block is described as a heap block of its own. Both
// thus report use after release, overruns and (memcheck) leaks as they do for the system allocator.
#pragma once

#include <cstddef>

#include "foundation/heap_watch.h"

namespace components::memory {

// Off (CMake VANTREL_MEMORY_MANAGER=OFF, for allocator studies): every request goes to the system
// allocator, and nothing is held or watched here.
#if defined(VANTREL_MEMORY_MANAGER_OFF)
inline constexpr bool kManaged = false;
#else
inline constexpr bool kManaged = true;
#endif

inline constexpr std::size_t kChunkSize = std::size_t{64} * 1024;
inline constexpr std::size_t kLargestSmallBlock = 1024;

// `size` bytes, aligned to 8; raises EOutOfMemory when no memory is left.
void* Allocate(std::size_t size);
// Gives back a block from Allocate, with the size it was asked for.
void Release(void* block, std::size_t size) noexcept;

// Gives the emptied chunks kept aside back to the system. A button calls it when its handler is done,
// so that the memory of a tree released in the handler goes back then.
void ReturnSpareChunks() noexcept;

// What the manager holds from the system for its small blocks.
using Usage = foundation::HeapUsage;
Usage InUse() noexcept;

// Null stops watching.
using Watcher = foundation::HeapWatcher;
void Watch(const Watcher* watcher) noexcept;

}  // namespace components::memory
