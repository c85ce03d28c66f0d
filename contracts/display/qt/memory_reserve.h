// Memory held back for reporting. A program that has used up all memory must still be able to open the
// message box that says so, and the toolkit needs memory for any window: the reserve is handed back to
// the allocator just before a box is built and taken again once memory allows.
#pragma once

#include <cstddef>

namespace display::detail {

class MemoryReserve {
 public:
  // Takes `size` bytes, if it can.
  explicit MemoryReserve(std::size_t size) noexcept;
  ~MemoryReserve();
  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;

  // Gives the reserve back to the allocator, for what is about to be built.
  void Release() noexcept;
  // Takes the reserve again when it is not held and memory allows; otherwise a later call tries again.
  void Replenish() noexcept;
  bool Held() const noexcept { return block_ != nullptr; }

 private:
  std::size_t size_;
  void* block_ = nullptr;
};

}  // namespace display::detail
