// The small-block heap under the component library's memory manager and the framework's heap: each
// library instantiates it once, in its own source, over a policy of its own, and so has a heap of its
// own with its own state, sizes and out-of-memory exception; the two never share a block.
//
// Small blocks are carved from chunks taken from the system with mmap, at a multiple of their size, one
// size class per chunk in steps of the grain, and freed blocks go back to their chunk's free list (the
// chunk is found from the block's address). A chunk left with no block in use is kept aside for the
// next requests until ReturnSpareChunks, which the library calls when the event handler under way is
// done; then it goes back to the system. Blocks above the largest small block are passed to the system
// allocator.
//
// A heap serves one thread, the program's user-interface thread: the first thread that asks owns it,
// and a request from any other thread ends the program with a message (there are no locks, and a
// second thread would corrupt the lists).
//
// Under AddressSanitizer free and never-used blocks are poisoned and every block has a poisoned red
// zone behind it; under valgrind's memcheck each block is described as a heap block of its own. Both
// thus report use after release, overruns and (memcheck) leaks as they do for the system allocator.
//
// The policy gives:
//   kManaged            false: every request goes to the system allocator, and nothing is held or
//                       watched here;
//   kChunkSize          the chunks' size and alignment, a power of two;
//   kLargestSmallBlock  the largest block served from chunks, a multiple of kGrain;
//   kGrain              the step between size classes, at least 8 (a block's alignment);
//   kOwner, kName       who reports a fault, and the heap's name in the report ("vantrel components",
//                       "the memory manager");
//   RaiseOutOfMemory()  raises the library's out-of-memory exception.
//
// Include this only from the source that instantiates the heap, with a policy of that source's own
// (in an unnamed namespace), so that the heap's state and functions are that source's alone and its
// calls are bound and inlined there.
#pragma once

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "foundation/heap_watch.h"

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#else
#define RUNNING_ON_VALGRIND 0
#define VALGRIND_MAKE_MEM_NOACCESS(address, size) 0
#define VALGRIND_MAKE_MEM_UNDEFINED(address, size) 0
#define VALGRIND_MAKE_MEM_DEFINED(address, size) 0
#define VALGRIND_MALLOCLIKE_BLOCK(address, size, redZone, zeroed)
#define VALGRIND_FREELIKE_BLOCK(address, redZone)
#endif

namespace foundation {

template <class Policy>
class SmallBlockHeap {
 public:
  // `size` bytes, aligned to 8; raises the policy's exception when no memory is left.
  static void* Allocate(std::size_t size) {
    if (!Policy::kManaged || size > Policy::kLargestSmallBlock) {
      return AllocateLarge(size);
    }
    if (ThisThread() != heap.plainThread) [[unlikely]] {
      return TakeChecked(size);
    }
    return Take<false>(ClassOf(size), size);
  }

  // Gives back a block from Allocate, with the size it was asked for.
  static void Release(void* block, std::size_t size) noexcept {
    if (block == nullptr) {
      return;
    }
    if (!Policy::kManaged || size > Policy::kLargestSmallBlock) {
      ::operator delete(block);
      return;
    }
    if (ThisThread() != heap.plainThread) [[unlikely]] {
      GiveChecked(block);
      return;
    }
    Give<false>(block);
  }

  // Gives the emptied chunks kept aside back to the system.
  static void ReturnSpareChunks() noexcept {
    while (heap.spare != nullptr) {
      Chunk* const chunk = heap.spare;
      heap.spare = chunk->next;
      Unmap(chunk);
    }
    heap.spares = 0;
  }

  static HeapUsage InUse() noexcept { return {heap.chunks, heap.spares, heap.blocks}; }

  // Null stops watching.
  static void Watch(const HeapWatcher* watcher) noexcept {
    heap.watcher = watcher;
    ChooseRoad();
  }

 private:
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kAddressSanitizer = true;
#else
  static constexpr bool kAddressSanitizer = false;
#endif

  static constexpr std::size_t kChunkSize = Policy::kChunkSize;
  // Size class c holds blocks of c * kGrain bytes.
  static constexpr std::size_t kGrain = Policy::kGrain;
  static constexpr std::size_t kClasses = Policy::kLargestSmallBlock / kGrain;
  static_assert((kChunkSize & (kChunkSize - 1)) == 0, "chunks are found by masking a block's address");
  static_assert(kGrain >= 8 && kGrain % 8 == 0 && Policy::kLargestSmallBlock % kGrain == 0);
  // Poisoned bytes behind every block while a checker watches, so that an overrun meets them before
  // the next block.
  static constexpr std::uint32_t kRedZone = 16;

  struct FreeBlock {
    FreeBlock* next;
  };

  // The head of a chunk, at its start; the blocks follow. A chunk is the class's current one (where
  // blocks are taken from), on the class's open list (it has free blocks), or full (on no list).
  struct Chunk {
    FreeBlock* free;
    char* bump;  // the first block never handed out
    char* end;   // past the last block that fits
    Chunk* previous;
    Chunk* next;
    std::uint32_t used;
    std::uint32_t size;    // of the class's blocks
    std::uint32_t stride;  // from one block to the next: the size and any red zone
    std::uint32_t sizeClass;
    bool full;
  };
  static constexpr std::size_t kHeaderSize = 64;
  static_assert(sizeof(Chunk) <= kHeaderSize);
  static_assert(Policy::kLargestSmallBlock + kRedZone <= kChunkSize - kHeaderSize);

  // Every class starts on this one: no free block and no room, so the first request takes a chunk.
  static constinit inline Chunk noChunk{nullptr, nullptr, nullptr,    nullptr, nullptr,
                                        0,       0,       UINT32_MAX, 0,       false};

  static constexpr std::array<Chunk*, kClasses + 1> NoChunks() {
    std::array<Chunk*, kClasses + 1> chunks{};
    for (Chunk*& chunk : chunks) {
      chunk = &noChunk;
    }
    return chunks;
  }

  struct Heap {
    std::array<Chunk*, kClasses + 1> current;
    std::array<Chunk*, kClasses + 1> open;
    // The owner's thread while the plain road may be taken; 0 sends every request the checked road (no
    // owner yet, a watcher, or memcheck).
    std::uintptr_t plainThread;
    std::uintptr_t owner;
    const HeapWatcher* watcher;
    bool memcheck;
    std::size_t chunks;
    std::size_t blocks;
    // Emptied chunks kept for the next requests until ReturnSpareChunks, linked through `next`.
    Chunk* spare;
    std::size_t spares;
  };
  static Heap heap;

  static std::uintptr_t ThisThread() noexcept {
    return reinterpret_cast<std::uintptr_t>(__builtin_thread_pointer());
  }

  // Memcheck answers its requests to mark memory with -1; other tools, and a run without valgrind, 0.
  static bool UnderMemcheck() noexcept {
    if (RUNNING_ON_VALGRIND == 0) {
      return false;
    }
    char probe = 0;
    return VALGRIND_MAKE_MEM_DEFINED(&probe, 1) != 0;
  }

  static void ChooseRoad() noexcept {
    heap.plainThread = heap.watcher == nullptr && !heap.memcheck ? heap.owner : 0;
  }

  [[noreturn]] static void ReportAndStop(const char* what) noexcept {
    std::fprintf(stderr, "%s: %s\n", Policy::kOwner, what);
    std::abort();
  }

  static void CheckThread() noexcept {
    const std::uintptr_t thread = ThisThread();
    if (heap.owner == 0) {
      heap.owner = thread;
      heap.memcheck = UnderMemcheck();
      ChooseRoad();
    } else if (thread != heap.owner) {
      char what[160];
      std::snprintf(what, sizeof what,
                    "%s was called from a second thread; it serves the program's one thread", Policy::kName);
      ReportAndStop(what);
    }
  }

  static std::size_t ClassOf(std::size_t size) noexcept {
    return size == 0 ? 1 : (size + kGrain - 1) / kGrain;
  }

  static Chunk* ChunkOf(void* block) noexcept {
    return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(kChunkSize - 1));
  }

  // kChunkSize bytes at a multiple of kChunkSize, or null.
  static void* MapChunk() noexcept {
    constexpr int kProtection = PROT_READ | PROT_WRITE;
    constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS;
    void* const first = mmap(nullptr, kChunkSize, kProtection, kFlags, -1, 0);
    if (first == MAP_FAILED) {
      return nullptr;
    }
    if ((reinterpret_cast<std::uintptr_t>(first) & (kChunkSize - 1)) == 0) {
      return first;
    }
    // The kernel places mappings next to each other, so this is rare: take twice the size and keep the
    // aligned middle.
    munmap(first, kChunkSize);
    void* const wide = mmap(nullptr, 2 * kChunkSize, kProtection, kFlags, -1, 0);
    if (wide == MAP_FAILED) {
      return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(wide);
    const std::uintptr_t aligned = (start + kChunkSize - 1) & ~(kChunkSize - 1);
    if (aligned > start) {
      munmap(wide, aligned - start);
    }
    const std::uintptr_t tail = start + 2 * kChunkSize - (aligned + kChunkSize);
    if (tail > 0) {
      munmap(reinterpret_cast<void*>(aligned + kChunkSize), tail);
    }
    return reinterpret_cast<void*>(aligned);
  }

  static Chunk* NewChunk(std::size_t sizeClass) {
    void* storage = heap.spare;
    if (storage != nullptr) {
      heap.spare = heap.spare->next;
      --heap.spares;
    } else {
      storage = MapChunk();
    }
    if (storage == nullptr) {
      Policy::RaiseOutOfMemory();
    }
    const auto size = static_cast<std::uint32_t>(sizeClass * kGrain);
    const std::uint32_t stride = size + (kAddressSanitizer || heap.memcheck ? kRedZone : 0);
    char* const first = static_cast<char*>(storage) + kHeaderSize;
    const std::size_t blocks = (kChunkSize - kHeaderSize) / stride;
    char* const end = first + blocks * stride;
    auto* const chunk = new (storage) Chunk{
        nullptr, first, end, nullptr, nullptr, 0, size, stride, static_cast<std::uint32_t>(sizeClass), false};
    ASAN_POISON_MEMORY_REGION(first, static_cast<std::size_t>(end - first));
    (void)VALGRIND_MAKE_MEM_NOACCESS(first, end - first);
    ++heap.chunks;
    return chunk;
  }

  // Kept until the handler under way is done: a tree released and built again within one press takes
  // the same memory, without a round trip through the system and its page faults.
  static void Spare(Chunk* chunk) noexcept {
    chunk->next = heap.spare;
    heap.spare = chunk;
    ++heap.spares;
    --heap.chunks;
  }

  static void Unmap(Chunk* chunk) noexcept {
    // The poisoning ends with the chunk: the addresses may serve anyone next.
    ASAN_UNPOISON_MEMORY_REGION(chunk, kChunkSize);
    munmap(chunk, kChunkSize);
  }

  static void Link(Chunk* chunk) noexcept {
    Chunk*& head = heap.open[chunk->sizeClass];
    chunk->previous = nullptr;
    chunk->next = head;
    if (head != nullptr) {
      head->previous = chunk;
    }
    head = chunk;
  }

  static void Unlink(Chunk* chunk) noexcept {
    if (chunk->previous != nullptr) {
      chunk->previous->next = chunk->next;
    } else {
      heap.open[chunk->sizeClass] = chunk->next;
    }
    if (chunk->next != nullptr) {
      chunk->next->previous = chunk->previous;
    }
    chunk->previous = nullptr;
    chunk->next = nullptr;
  }

  // The current chunk of the class has no block left: the next one with free blocks, else a new one.
  [[gnu::noinline]] static Chunk* NextChunk(std::size_t sizeClass) {
    Chunk* next = heap.open[sizeClass];
    if (next != nullptr) {
      Unlink(next);
    } else {
      next = NewChunk(sizeClass);
    }
    Chunk* const exhausted = heap.current[sizeClass];
    if (exhausted != &noChunk) {
      exhausted->full = true;
    }
    heap.current[sizeClass] = next;
    return next;
  }

  // A release made a full chunk open again or left a chunk with no block in use; an empty chunk goes
  // back to the system unless blocks of its class are taken from it.
  [[gnu::noinline]] static void Settle(Chunk* chunk) noexcept {
    if (chunk->full) {
      chunk->full = false;
      Link(chunk);
    }
    if (chunk->used == 0 && chunk != heap.current[chunk->sizeClass]) {
      Unlink(chunk);
      Spare(chunk);
    }
  }

  // kDescribe: memcheck watches, and is told what is a block and what is not.
  template <bool kDescribe>
  static void* Take(std::size_t sizeClass, std::size_t size) {
    Chunk* chunk = heap.current[sizeClass];
    FreeBlock* block = chunk->free;
    if (block != nullptr) {
      ASAN_UNPOISON_MEMORY_REGION(block, sizeof(FreeBlock));
      if constexpr (kDescribe) {
        (void)VALGRIND_MAKE_MEM_DEFINED(block, sizeof(FreeBlock));
      }
      chunk->free = block->next;
      if constexpr (kDescribe) {
        (void)VALGRIND_MAKE_MEM_NOACCESS(block, sizeof(FreeBlock));
      }
      ASAN_POISON_MEMORY_REGION(block, sizeof(FreeBlock));
    } else {
      if (static_cast<std::size_t>(chunk->end - chunk->bump) < chunk->stride) [[unlikely]] {
        chunk = NextChunk(sizeClass);
        return Take<kDescribe>(sizeClass, size);
      }
      block = reinterpret_cast<FreeBlock*>(chunk->bump);
      chunk->bump += chunk->stride;
    }
    ++chunk->used;
    ++heap.blocks;
    // Only the bytes asked for: the rest of the class's size and the red zone stay poisoned.
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    if constexpr (kDescribe) {
      VALGRIND_MALLOCLIKE_BLOCK(block, size, 0, 0);
    }
    return block;
  }

  template <bool kDescribe>
  static void Give(void* storage) noexcept {
    Chunk* const chunk = ChunkOf(storage);
    auto* const block = static_cast<FreeBlock*>(storage);
    if constexpr (kAddressSanitizer) {
      if (__asan_address_is_poisoned(block) != 0) {
        __asan_describe_address(block);
        char what[160];
        std::snprintf(what, sizeof what, "a block of %s was released twice, or was never handed out",
                      Policy::kName);
        ReportAndStop(what);
      }
      ASAN_UNPOISON_MEMORY_REGION(block, sizeof(FreeBlock));
    }
    if constexpr (kDescribe) {
      VALGRIND_FREELIKE_BLOCK(block, 0);
      (void)VALGRIND_MAKE_MEM_UNDEFINED(block, sizeof(FreeBlock));
    }
    block->next = chunk->free;
    chunk->free = block;
    if constexpr (kDescribe) {
      (void)VALGRIND_MAKE_MEM_NOACCESS(block, sizeof(FreeBlock));
    }
    ASAN_POISON_MEMORY_REGION(block, chunk->size);
    --heap.blocks;
    if (--chunk->used == 0 || chunk->full) [[unlikely]] {
      Settle(chunk);
    }
  }

  [[gnu::noinline]] static void* TakeChecked(std::size_t size) {
    CheckThread();
    if (heap.watcher != nullptr && !heap.watcher->allow(size)) {
      Policy::RaiseOutOfMemory();
    }
    return heap.memcheck ? Take<true>(ClassOf(size), size) : Take<false>(ClassOf(size), size);
  }

  [[gnu::noinline]] static void GiveChecked(void* block) noexcept {
    CheckThread();
    if (heap.memcheck) {
      Give<true>(block);
    } else {
      Give<false>(block);
    }
    if (heap.watcher != nullptr) {
      heap.watcher->released();
    }
  }

  [[gnu::noinline]] static void* AllocateLarge(std::size_t size) {
    void* const block = ::operator new(size, std::nothrow);
    if (block == nullptr) {
      Policy::RaiseOutOfMemory();
    }
    return block;
  }
};

template <class Policy>
constinit typename SmallBlockHeap<Policy>::Heap SmallBlockHeap<Policy>::heap{
    NoChunks(), {}, 0, 0, nullptr, false, 0, 0, nullptr, 0};

}  // namespace foundation
