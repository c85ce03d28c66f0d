// The comparisons users ask for: two designs of one family, and two families of one design.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "suite/bench.h"
#include "suite/editions.h"

namespace suite {

enum class RatioKind { Design, Family, Allocator };

// "design", "family" or "allocator": what a ratio compares.
std::string_view ratioKindName(RatioKind kind);

// numerator / denominator, both indices into the editions compared.
struct RatioPair {
  RatioKind kind;
  std::size_t numerator;
  std::size_t denominator;

  friend bool operator==(const RatioPair&, const RatioPair&) = default;
};

// Among the rows of one allocator: within each family, each design to each later one in the table (object
// to plain); then, for each design, each family to each later family that has it. Last, each row of
// another allocator than the system's to the same edition's row with the system's.
std::vector<RatioPair> ratioPairs(std::span<const Edition> editions);

// The median over the measured rounds of the per-round ratio, taken only from rounds in which both runs
// succeeded and the denominator is not 0; none when no round qualifies.
std::optional<double> medianRatio(const BenchResult& result, const RatioPair& pair, Metric metric);

}  // namespace suite
