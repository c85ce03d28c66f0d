// Pseudo-random numbers that are the same on every machine for the same seed, so that a recorded seed
// repeats a shuffle exactly.
#pragma once

#include <cstdint>
#include <random>

namespace suite {

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}

  // Uniform from 0 to `count` - 1; `count` must not be 0.
  std::uint64_t below(std::uint64_t count);
  // Uniform in [0, 1), on a grid of 2^-53.
  double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

 private:
  // The standard fixes this engine's output; its distributions are left to each library.
  std::mt19937_64 engine_;
};

// A seed for a run that was given none; short enough to type back as --seed.
std::uint64_t freshSeed();

}  // namespace suite
