// The program-wide pseudo-random generator: a PCG32 step (64-bit linear congruential state, permuted
// 32-bit output) and an exact uniform range by multiply-shift with rejection.
#pragma once

#include <bit>
#include <cstdint>

// The generator's whole state. Setting it repeats a sequence.
extern std::uint64_t RandSeed;

namespace components::detail {

[[gnu::always_inline]] inline std::uint32_t NextRandom() noexcept {
  const std::uint64_t state = RandSeed;
  RandSeed = state * 6364136223846793005u + 1442695040888963407u;
  const auto mixed = static_cast<std::uint32_t>(((state >> 18) ^ state) >> 27);
  return std::rotr(mixed, static_cast<int>(state >> 59));
}

}  // namespace components::detail

// A uniform integer from 0 to range - 1; 0 when range is 0 or less. Always inline: a growth step draws
// several per entry, and link-time optimisation would otherwise call it in the root's step.
[[gnu::always_inline]] inline int Random(int range) noexcept {
  if (range <= 0) {
    return 0;
  }
  const auto bound = static_cast<std::uint32_t>(range);
  std::uint64_t product = std::uint64_t{components::detail::NextRandom()} * bound;
  auto low = static_cast<std::uint32_t>(product);
  if (low < bound) {
    // Rejecting the 2^32 mod range lowest products leaves every result equally likely.
    const std::uint32_t threshold = (0u - bound) % bound;
    while (low < threshold) {
      product = std::uint64_t{components::detail::NextRandom()} * bound;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<int>(product >> 32);
}

// Seeds the generator from a system counter.
void Randomize() noexcept;
