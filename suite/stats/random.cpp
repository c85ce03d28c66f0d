#include "suite/stats/random.h"

#include <cassert>
#include <limits>

namespace suite {

std::uint64_t Random::below(std::uint64_t count) {
  assert(count > 0);
  // Draws past the last whole multiple of `count` are redrawn, so that every value is equally likely.
  const std::uint64_t limit =
      std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % count;
  for (;;) {
    const std::uint64_t draw = engine_();
    if (draw < limit) {
      return draw % count;
    }
  }
}

std::uint64_t freshSeed() {
  std::random_device device;
  return device();
}

}  // namespace suite
