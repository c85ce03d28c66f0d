#include "display/qt/memory_reserve.h"

#include <cstdlib>

namespace display::detail {

MemoryReserve::MemoryReserve(std::size_t size) noexcept : size_(size) {
  Replenish();
}

MemoryReserve::~MemoryReserve() {
  Release();
}

void MemoryReserve::Release() noexcept {
  std::free(block_);
  block_ = nullptr;
}

void MemoryReserve::Replenish() noexcept {
  if (block_ == nullptr) {
    // malloc, not new: taking the reserve must neither throw nor count as the program's allocation.
    block_ = std::malloc(size_);
  }
}

}  // namespace display::detail
