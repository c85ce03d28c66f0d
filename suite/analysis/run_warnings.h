// What the runs themselves tell of the machine during the bench: a level that changed part-way through
// an edition's runs, and pinned processors busy with other work; and of the ratios, rounds they cannot use.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "suite/analysis/ratios.h"
#include "suite/run/bench.h"

namespace suite {

// A change point counts when its Bonferroni-adjusted p-value is below this...
inline constexpr double kStepSignificance = 0.05;
// ... and the two parts' medians differ by more than this share of the earlier one...
inline constexpr double kLeastStep = 0.1;
// ... and by more than this many times the runs' spread about their parts' medians (at least the
// metric's resolution): a steady run whose noise happens to fall in order, or whose clock's ticks pile
// its runs onto a few values, does not warn.
inline constexpr double kLeastStepInSpreads = 4;
// Pinned processors count as busy when other work took more than this share of their time.
inline constexpr double kBusyShare = 0.1;

// Whether one of `edition`'s compared times stepped or drifted in the order its runs ran (the likeliest
// change point of each, the clearest of them told); none when none did.
std::optional<std::string> stepWarning(const BenchResult& result, std::size_t row);

// Whether the pinned processors spent more than kBusyShare of the measured runs' time on work that was
// not the twins' own (their busy time less the twins' CPU time), beyond what the busy time's resolution
// of `tickSeconds` explains; none when they did not, or were not pinned or not read.
std::optional<std::string> busyProcessorWarning(const BenchResult& result, double tickSeconds);

// Whether the ratio `pair` leaves out rounds, of any compared metric, in which its denominator took 0 (a
// ratio to 0 is none): how many of the rounds of each; none when it leaves out none.
std::optional<std::string> zeroDenominatorWarning(const BenchResult& result, const RatioPair& pair);

// Every step warning, then the busy processors' one, then each ratio's that leaves rounds out.
std::vector<std::string> runWarnings(const BenchResult& result, double tickSeconds);

}  // namespace suite
