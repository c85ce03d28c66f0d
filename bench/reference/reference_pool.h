// The references' small-block allocator, of the kind the component library's memory manager is: blocks
// of up to 1 KiB in size classes of 8 bytes, each 64 KiB chunk, aligned to its size, serving one class;
// a released block goes onto its chunk's free list, found from its address, and blocks are taken from
// one chunk of the class at a time. A chunk left with no block in use starts carving from its beginning
// again, so that the next tree is laid out in allocation order as the first was. Larger blocks go to
// the system. Every block is taken and given back one by one, so the references still make the
// allocations and releases of their design. Chunks are kept until the program ends: a reference grows
// the same trees again and again. Single-threaded, as the references' window is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace reference::pool {

inline constexpr std::size_t kGranule = 8;
inline constexpr std::size_t kLargest = 1024;
inline constexpr std::size_t kChunk = std::size_t{1} << 16;

class Pool {
 public:
  constexpr Pool() noexcept = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool() {
    while (chunks_ != nullptr) {
      ::operator delete (std::exchange(chunks_, chunks_->nextOfAll), std::align_val_t{kChunk});
    }
  }

  void* Allocate(std::size_t size) {
    if (size > kLargest) {
      return ::operator new(size);
    }
    const std::size_t sizeClass = (size + kGranule - 1) / kGranule;
    Chunk* chunk = current_[sizeClass];
    if (chunk == nullptr || !chunk->HasRoom()) {
      chunk = NextChunk(sizeClass);
    }
    ++chunk->live;
    if (Block* const block = chunk->free) {
      chunk->free = block->next;
      return block;
    }
    return std::exchange(chunk->carve, chunk->carve + chunk->blockSize);
  }

  void Release(void* storage, std::size_t size) noexcept {
    if (size > kLargest) {
      ::operator delete(storage);
      return;
    }
    auto* const chunk = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(storage) & ~(kChunk - 1));
    chunk->free = new (storage) Block{chunk->free};
    if (--chunk->live == 0) {
      chunk->free = nullptr;
      chunk->carve = chunk->Start();
    }
    if (!chunk->waiting && chunk != current_[chunk->blockSize / kGranule]) {
      chunk->waiting = true;
      chunk->nextWaiting = std::exchange(waiting_[chunk->blockSize / kGranule], chunk);
    }
  }

 private:
  struct Block {
    Block* next;
  };
  struct Chunk {
    Chunk* nextOfAll;
    Chunk* nextWaiting;  // among the chunks of the class with room, other than the current one
    Block* free;
    char* carve;
    std::uint32_t blockSize;
    std::uint32_t live;
    bool waiting;

    char* Start() noexcept { return reinterpret_cast<char*>(this) + kHeader; }
    bool HasRoom() const noexcept {
      return free != nullptr || carve + blockSize <= reinterpret_cast<const char*>(this) + kChunk;
    }
  };
  static constexpr std::size_t kHeader = (sizeof(Chunk) + kGranule - 1) / kGranule * kGranule;

  // The next chunk of the class with room: one released into, or a new one.
  Chunk* NextChunk(std::size_t sizeClass) {
    Chunk* chunk = waiting_[sizeClass];
    if (chunk != nullptr) {
      waiting_[sizeClass] = chunk->nextWaiting;
      chunk->waiting = false;
    } else {
      chunk = static_cast<Chunk*>(::operator new (kChunk, std::align_val_t{kChunk}));
      chunk->nextOfAll = std::exchange(chunks_, chunk);
      chunk->nextWaiting = nullptr;
      chunk->free = nullptr;
      chunk->carve = chunk->Start();
      chunk->blockSize = static_cast<std::uint32_t>(sizeClass * kGranule);
      chunk->live = 0;
      chunk->waiting = false;
    }
    // The chunk given up has no room; it waits again once a block of it is released.
    current_[sizeClass] = chunk;
    return chunk;
  }

  Chunk* current_[kLargest / kGranule + 1] = {};
  Chunk* waiting_[kLargest / kGranule + 1] = {};
  Chunk* chunks_ = nullptr;
};

inline constinit Pool thePool;

inline void* Allocate(std::size_t size) {
  return thePool.Allocate(size);
}
inline void Release(void* storage, std::size_t size) noexcept {
  thePool.Release(storage, size);
}

}  // namespace reference::pool
