/*
 * Binds the shared small-block heap to this library: Policy supplies its sizes, names and
 * out-of-memory exception, and the public functions forward to the one resulting Heap type, so
 * they all work on the same heap.
 */
#include "components/memory_manager.h"

#include "components/exceptions.h"
#include "foundation/small_block_heap.h"

namespace components::memory {

namespace {

struct Policy {
  // The `memory::` qualifier reaches the namespace constant; unqualified, the name would refer to
  // the member being declared.
  static constexpr bool kManaged = memory::kManaged;
  static constexpr std::size_t kChunkSize = memory::kChunkSize;
  static constexpr std::size_t kLargestSmallBlock = memory::kLargestSmallBlock;
  static constexpr std::size_t kGrain = 8;
  static constexpr const char* kOwner = "vantrel components";
  static constexpr const char* kName = "the memory manager";
  [[noreturn]] static void RaiseOutOfMemory() { throw EOutOfMemory(); }
};

using Heap = foundation::SmallBlockHeap<Policy>;

}  // namespace

void* Allocate(std::size_t size) {
  return Heap::Allocate(size);
}

void Release(void* block, std::size_t size) noexcept {
  Heap::Release(block, size);
}

void ReturnSpareChunks() noexcept {
  Heap::ReturnSpareChunks();
}

Usage InUse() noexcept {
  return Heap::InUse();
}

void Watch(const Watcher* watcher) noexcept {
  Heap::Watch(watcher);
}

}  // namespace components::memory
