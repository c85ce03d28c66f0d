// Runs whose time lies apart from the other runs of their edition, judged over the whole bench at once:
// the outlier counts of each metric describe its runs, but a bench of many metrics shows some in most of
// them by chance alone; this asks how likely the bench's most distant run is.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "suite/run/bench.h"
#include "suite/run/metrics.h"

namespace suite {

// The chance that a bench whose runs vary only by chance shows any run apart: below the 5 % that is
// promised, since the test's critical values are close to exact and a simulation sees 5 % at 5 %.
inline constexpr double kApartSignificance = 0.03;
// A row is judged only when its phases are measured this finely, as a share of their medians: a clock
// of coarser steps piles the runs onto a few values, which no test of normal samples describes.
inline constexpr double kFinestJudged = 1e-3;

struct ApartRun {
  std::size_t row = 0;
  Metric metric{};
  std::size_t round = 0;
  double value = 0;
  double median = 0;  // of the metric's runs
};

// In each judged row and compared time of at least kFewestForOutliers measured runs, the run furthest
// from the others when Grubbs' test of the logarithms of the times (a time varies by a factor) finds it
// an outlier at kApartSignificance over the number of metrics judged (Bonferroni, so that the whole
// bench holds kApartSignificance however its metrics move together). In the order of the rows and
// metrics.
std::vector<ApartRun> apartRuns(const BenchResult& result);

// The number of metrics apartRuns judges.
std::size_t apartJudged(const BenchResult& result);

// "ostra-oop run 4 (Find 812.3 ms, median 742.0)".
std::string apartText(const BenchResult& result, const ApartRun& apart);

}  // namespace suite
