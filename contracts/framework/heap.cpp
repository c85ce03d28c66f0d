#include "framework/heap.h"

#include "foundation/small_block_heap.h"
#include "framework/exceptions.h"

namespace framework::heap {

namespace {

struct Policy {
  static constexpr bool kManaged = heap::kManaged;
  static constexpr std::size_t kChunkSize = heap::kChunkSize;
  static constexpr std::size_t kLargestSmallBlock = heap::kLargestSmallBlock;
  static constexpr std::size_t kGrain = 8;
  static constexpr const char* kOwner = "vantrel framework";
  static constexpr const char* kName = "the framework's heap";
  [[noreturn]] static void RaiseOutOfMemory() { throw OutOfMemory(); }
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

}  // namespace framework::heap
