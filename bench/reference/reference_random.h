// The references' generator: the same PCG32 step and multiply-shift range as the editions' generator,
// so that every reference grows the same trees from the same seed.
#pragma once

#include <bit>
#include <cstdint>

namespace reference {

class Random {
 public:
  explicit Random(std::uint64_t seed) noexcept : state_(seed) {}

  int operator()(int range) noexcept {
    const auto bound = static_cast<std::uint32_t>(range);
    std::uint64_t product = std::uint64_t{Next()} * bound;
    auto low = static_cast<std::uint32_t>(product);
    if (low < bound) {
      const std::uint32_t threshold = (0u - bound) % bound;
      while (low < threshold) {
        product = std::uint64_t{Next()} * bound;
        low = static_cast<std::uint32_t>(product);
      }
    }
    return static_cast<int>(product >> 32);
  }

 private:
  std::uint32_t Next() noexcept {
    const std::uint64_t state = state_;
    state_ = state * 6364136223846793005u + 1442695040888963407u;
    const auto mixed = static_cast<std::uint32_t>(((state >> 18) ^ state) >> 27);
    return std::rotr(mixed, static_cast<int>(state >> 59));
  }

  std::uint64_t state_;
};

}  // namespace reference
