// Whether a series of timings, in the order they ran, changed level part-way: a step, or a drift that
// splits into a faster and a slower part.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace suite {

// The fewest values on each side of a split that is tried.
inline constexpr std::size_t kFewestASide = 3;

struct ChangePoint {
  std::size_t at = 0;  // values before the change
  double before = 0;   // median of the values before it
  double after = 0;    // median of the values from it on
  // The exact Mann-Whitney p-value of the two parts, times the number of splits tried (Bonferroni), so
  // that trying every split does not make a steady series look changed; at most 1.
  double pValue = 1;
  // The noise of the values, from the differences of successive ones about their median (so that neither
  // a drift nor the change itself counts): the standard deviation for normal values. Noise alone seldom
  // moves one part's median several of these from the other's.
  double spread = 0;
};

// The split of `values` into two parts of at least kFewestASide values whose Mann-Whitney p-value is the
// smallest (the earliest of equals); none for fewer than 2 * kFewestASide values.
std::optional<ChangePoint> likeliestChangePoint(std::span<const double> values);

}  // namespace suite
