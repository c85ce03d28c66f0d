// Points of a scaling study made by hand, for the tests of what is made of them.
#pragma once

#include <cstddef>

#include "suite/scale/scale.h"

namespace suite::testing {

// A successful point of 10 ns per entry.
ScalePoint point(std::size_t edition, ScalePhase phase, long budget, double entries, long kib);

}  // namespace suite::testing
