// The order in which the bench runs its presses.
#pragma once

#include <cstddef>
#include <vector>

namespace suite {

struct Slot {
  std::size_t edition = 0;  // index into the editions being run
  std::size_t round = 0;    // counts warm-up rounds and measured rounds separately, from 0
  bool warmup = false;

  friend bool operator==(const Slot&, const Slot&) = default;
};

// The warm-up rounds, then the measured rounds; each round runs every edition once, in order, so that
// a machine whose speed drifts during the bench affects all editions alike.
std::vector<Slot> interleavedSchedule(std::size_t editionCount, std::size_t warmupRounds,
                                      std::size_t measuredRounds);

}  // namespace suite
