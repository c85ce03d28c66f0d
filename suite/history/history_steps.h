// Where a series of recorded benches changed level: the change-point method of the bench's own step
// warning (a Mann-Whitney split of the runs in the order they ran, Bonferroni over the splits tried, and
// a step of more than kLeastStep and one unit of the figure), tried between benches only and again on
// each side of every step found, so that a history with several steps shows each at its bench.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace suite {

struct HistoryStep {
  std::size_t at = 0;  // the first bench of the new level
  double before = 0;   // the median of the runs from the step before (or the first bench) up to it
  double after = 0;    // the median of the runs from it up to the next step (or the last bench)
  double pValue = 1;   // of the split where it was found, times the splits tried there; at most 1
};

// The steps in `benches`, each the runs of one bench in the order recorded, earliest first; none for a
// series too short to split.
std::vector<HistoryStep> historySteps(std::span<const std::vector<double>> benches);

}  // namespace suite
