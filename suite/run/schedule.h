// The order in which the bench runs its presses.
#pragma once

#include <cstddef>
#include <vector>

#include "suite/stats/random.h"

namespace suite {

// Each round runs every edition once, so that a machine whose speed drifts during the bench affects all
// editions alike; the order within the round is shuffled, so that no edition always runs first or
// always after the same one.
std::vector<std::size_t> roundOrder(std::size_t editionCount, Random& random);

}  // namespace suite
