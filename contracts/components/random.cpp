#include "components/random.h"

#include <ctime>

std::uint64_t RandSeed = 0;

void Randomize() noexcept {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Mixed (SplitMix64's finaliser) so that counters a few ticks apart start far apart in the sequence.
  std::uint64_t seed =
      static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
  seed = (seed ^ (seed >> 30)) * 0xbf58476d1ce4e5b9u;
  seed = (seed ^ (seed >> 27)) * 0x94d049bb133111ebu;
  RandSeed = seed ^ (seed >> 31);
}
