// The comparisons users ask for: two designs of one family, and two families of one design.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "suite/bench.h"
#include "suite/editions.h"

namespace suite {

enum class RatioKind { Design, Family };

// numerator / denominator, both indices into the editions compared.
struct RatioPair {
  RatioKind kind;
  std::size_t numerator;
  std::size_t denominator;

  friend bool operator==(const RatioPair&, const RatioPair&) = default;
};

// Within each family, each design to each later one in the table (object to plain); then, for each
// design, each later family in the table to each earlier one that has it (Kestle to Ostra).
std::vector<RatioPair> ratioPairs(std::span<const Edition> editions);

// The median over the measured rounds of the per-round ratio, taken only from rounds in which both runs
// succeeded and the denominator is not 0; none when no round qualifies.
std::optional<double> medianRatio(const BenchResult& result, const RatioPair& pair, Metric metric);

}  // namespace suite
