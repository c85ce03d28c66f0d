/*
 * Decides which editions are worth comparing and computes each comparison as a median of per-round
 * ratios. Pairs hold indices into the list of editions, and the runs are matched against those
 * same indices, so both must come from the same list in the same order.
 */
#include "suite/ratios.h"

#include <map>

namespace suite {

std::string_view ratioKindName(RatioKind kind) {
  switch (kind) {
    case RatioKind::Design:
      return "design";
    case RatioKind::Family:
      return "family";
    case RatioKind::Allocator:
      return "allocator";
  }
  return {};
}

std::vector<RatioPair> ratioPairs(std::span<const Edition> editions) {
  std::vector<RatioPair> pairs;
  for (std::size_t i = 0; i < editions.size(); ++i) {
    // Starting after i yields each pair once, with the earlier row as numerator.
    for (std::size_t j = i + 1; j < editions.size(); ++j) {
      if (editions[i].allocator == editions[j].allocator && editions[i].family == editions[j].family &&
          editions[i].design != editions[j].design) {
        pairs.push_back({RatioKind::Design, i, j});
      }
    }
  }
  for (std::size_t i = 0; i < editions.size(); ++i) {
    for (std::size_t j = i + 1; j < editions.size(); ++j) {
      if (editions[i].allocator == editions[j].allocator && editions[i].design == editions[j].design &&
          editions[i].family != editions[j].family) {
        pairs.push_back({RatioKind::Family, i, j});
      }
    }
  }
  for (std::size_t i = 0; i < editions.size(); ++i) {
    // Runs over all rows, since the system allocator's row may stand before or after the other;
    // the allocator tests rule out pairing a row with itself.
    for (std::size_t j = 0; j < editions.size(); ++j) {
      if (editions[i].allocator != Allocator::System && editions[j].allocator == Allocator::System &&
          editions[i].programName() == editions[j].programName()) {
        pairs.push_back({RatioKind::Allocator, i, j});
      }
    }
  }
  return pairs;
}

std::optional<double> medianRatio(const BenchResult& result, const RatioPair& pair, Metric metric) {
  // Keyed by round, so that only runs of the same round are divided. Numerators of 10 and 12 over
  // denominators of 5 and 4 give 2 and 3, and a median of 2.5.
  std::map<std::size_t, const RunRecord*> numerators;
  std::map<std::size_t, const RunRecord*> denominators;
  for (const auto& run : result.runs) {
    if (run.warmup || !run.ok()) {
      continue;
    }
    if (run.edition == pair.numerator) {
      numerators[run.round] = &run;
    } else if (run.edition == pair.denominator) {
      denominators[run.round] = &run;
    }
  }
  std::vector<double> ratios;
  for (const auto& [round, numerator] : numerators) {
    const auto denominator = denominators.find(round);
    // The other run of this round failed or is absent, so the round has no ratio.
    if (denominator == denominators.end()) {
      continue;
    }
    const double below = value(*denominator->second, metric);
    if (below != 0) {
      ratios.push_back(value(*numerator, metric) / below);
    }
  }
  return median(ratios);
}

}  // namespace suite
