#include "suite/run/schedule.h"

#include <numeric>
#include <utility>

namespace suite {

std::vector<std::size_t> roundOrder(std::size_t editionCount, Random& random) {
  std::vector<std::size_t> order(editionCount);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Fisher and Yates: every order equally likely.
  for (std::size_t i = editionCount; i > 1; --i) {
    std::swap(order[i - 1], order[random.below(i)]);
  }
  return order;
}

}  // namespace suite
