// The comparisons users ask for: two designs of one family, two families of one design, an edition against
// its own reference, and an edition against its own repeat.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "suite/editions/editions.h"
#include "suite/run/metrics.h"
#include "suite/stats/order_statistic_interval.h"

namespace suite {

// Floor: an edition (not a reference program) to the floor, reference-floor: how far above the least the
// work can take it is.
enum class RatioKind { Design, Family, Added, Reference, Repeat, Allocator, Floor };

// numerator / denominator, both indices into the editions compared.
struct RatioPair {
  RatioKind kind;
  std::size_t numerator;
  std::size_t denominator;

  friend bool operator==(const RatioPair&, const RatioPair&) = default;
};

// Among the rows of one allocator: the designs within each family, then the families for each design,
// then each edition to its own reference (and each reference to the floor, as a design), then each
// edition to its repeats; last, each row of another allocator than the system's to the same
// edition's row with the system's. An added edition (RatioKind::Added, from an edition file of the user's)
// is also compared with the first row of its allocator, the edition named first, as added / first.
// Whatever order the editions are given in, each pair and the pairs among them follow the order of the
// edition table, which lists each family's object design before its plain one: object to plain; families
// are compared in their precedence (familyPrecedence). Editions outside the table come after it, in the
// given order. An added edition is the numerator of every ratio with an edition that is not added (its
// time over ours, whichever kind the pair is), so that below 1 it is the faster; two added editions
// compare as any two editions do.
std::vector<RatioPair> ratioPairs(std::span<const BenchRow> rows,
                                  std::span<const Edition> table = suite::editions());

struct RatioEstimate {
  std::size_t rounds = 0;            // in which both runs succeeded and the denominator is not 0
  double median = 0;                 // of the per-round ratios
  std::optional<Interval> interval;  // of the median of the per-round ratios
  // Wilcoxon's signed-rank test of the per-round differences: how likely a difference as clear as this
  // one is between two editions that take the same time.
  std::optional<double> pValue;
  double leastPValue = 1;  // the smallest p-value as many rounds can give (leastSignedRankPValue)
  std::size_t apart = 0;   // of the rounds, those whose two runs differ: a tie tells neither is faster
};

// How a ratio's kind is named in exports and reports: "design", "family", "added", "reference", "repeat",
// "allocator", "floor".
std::string ratioKindName(RatioKind kind);

// What a ratio of that kind sets over what, for a legend: "two designs of one family, object over plain".
std::string ratioKindMeaning(RatioKind kind);

// "ostra-oop / ostra-plain" and what it compares.
std::string ratioLabel(const BenchResult& result, const RatioPair& pair);

// "1.06 [1.02, 1.09]", or the median alone without an interval; with the confidence of an interval that
// falls short of kConfidence.
std::string ratioWithInterval(const RatioEstimate& ratio);

// Over the measured rounds of the per-round ratio; none when no round qualifies.
std::optional<RatioEstimate> ratioEstimate(const BenchResult& result, const RatioPair& pair, Metric metric);

}  // namespace suite
