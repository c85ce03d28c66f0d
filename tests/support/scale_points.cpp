/*
 * Builds a ScalePoint from the arguments and a fixed cost per entry; other fields keep
 * ScalePoint's own initial state.
 */
#include "tests/support/scale_points.h"

namespace suite::testing {

ScalePoint point(std::size_t edition, ScalePhase phase, long budget, double entries, long kib) {
  ScalePoint made;
  made.edition = edition;
  made.phase = phase;
  made.budget = budget;
  made.entries = entries;
  made.peakResidentKiB = kib;
  made.nsPerEntry = 10;
  return made;
}

}  // namespace suite::testing
