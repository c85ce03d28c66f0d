// The program-wide pseudo-random generator.
#pragma once

#include <cstdint>

// The generator's whole state. Setting it repeats a sequence.
extern std::uint64_t RandSeed;

// A uniform integer from 0 to range - 1; 0 when range is 0 or less.
int Random(int range) noexcept;

// Seeds the generator from a system counter.
void Randomize() noexcept;
