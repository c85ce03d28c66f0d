/*
 * Lays out a whole bench beforehand as a flat list of slots, warm-up rounds before measured ones,
 * with the editions in index order within each round.
 */
#include "suite/schedule.h"

namespace suite {

std::vector<Slot> interleavedSchedule(std::size_t editionCount, std::size_t warmupRounds,
                                      std::size_t measuredRounds) {
  std::vector<Slot> slots;
  slots.reserve(editionCount * (warmupRounds + measuredRounds));
  for (std::size_t round = 0; round < warmupRounds; ++round) {
    for (std::size_t edition = 0; edition < editionCount; ++edition) {
      slots.push_back({edition, round, true});
    }
  }
  // Round numbers start again at 0, so only the flag separates the two kinds.
  for (std::size_t round = 0; round < measuredRounds; ++round) {
    for (std::size_t edition = 0; edition < editionCount; ++edition) {
      slots.push_back({edition, round, false});
    }
  }
  return slots;
}

}  // namespace suite
