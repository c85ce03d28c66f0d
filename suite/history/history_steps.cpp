#include "suite/history/history_steps.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "suite/analysis/run_warnings.h"
#include "suite/stats/change_point.h"
#include "suite/stats/rank_tests.h"
#include "suite/stats/statistics.h"

namespace suite {

namespace {

// A step must also be more than one unit of the figure: the editions report whole milliseconds.
constexpr double kResolution = 1;

// The runs of benches [first, last), in the order recorded.
std::vector<double> runsOf(std::span<const std::vector<double>> benches, std::size_t first,
                           std::size_t last) {
  std::vector<double> out;
  for (std::size_t b = first; b < last; ++b) {
    out.insert(out.end(), benches[b].begin(), benches[b].end());
  }
  return out;
}

struct Split {
  std::size_t at = 0;  // a bench
  double pValue = 1;
  std::size_t tried = 0;
};

// Whether two levels are a step apart: by more than kLeastStep of the earlier and one unit.
bool isStep(double before, double after) {
  const double step = std::abs(after - before);
  return step > kResolution && step > kLeastStep * std::abs(before);
}

// The likeliest split of benches [first, last) between two benches, each side holding kFewestASide runs
// or more, among those whose levels beside them (the mean of the benches' medians, as many benches a side
// as the shorter side has) are a step apart: the one whose Mann-Whitney statistic lies furthest from its
// mean (the earliest of equals), the rank sums of all splits counted in one pass over the ranks; its
// p-value exact where the test is, times every split tried. A move of the benches' level smaller than a
// step is not tried, so that it cannot hide a step elsewhere: with many runs a bench, any move is
// significant.
std::optional<Split> likeliestSplit(std::span<const std::vector<double>> benches, std::size_t first,
                                    std::size_t last) {
  const auto values = runsOf(benches, first, last);
  const double n = static_cast<double>(values.size());
  if (values.size() < 2 * kFewestASide) {
    return std::nullopt;
  }
  // Mid-ranks of the pooled runs, and the sum of t^3 - t over the groups of ties.
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::sort(order, [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  std::vector<double> ranks(values.size());
  double ties = 0;
  for (std::size_t begin = 0; begin < order.size();) {
    std::size_t end = begin + 1;
    while (end < order.size() && values[order[end]] == values[order[begin]]) {
      ++end;
    }
    for (std::size_t i = begin; i < end; ++i) {
      ranks[order[i]] = static_cast<double>(begin + end + 1) / 2;
    }
    const auto t = static_cast<double>(end - begin);
    ties += t * t * t - t;
    begin = end;
  }
  // The sums of the benches' medians and their number up to each bench, for the levels beside a split.
  std::vector<double> medianSums{0};
  std::vector<std::size_t> medianCounts{0};
  for (std::size_t b = first; b < last; ++b) {
    const auto m = median(benches[b]);
    medianSums.push_back(medianSums.back() + m.value_or(0));
    medianCounts.push_back(medianCounts.back() + (m ? 1 : 0));
  }
  const auto level = [&](std::size_t from, std::size_t to) -> std::optional<double> {
    const auto count = medianCounts[to - first] - medianCounts[from - first];
    if (count == 0) {
      return std::nullopt;
    }
    return (medianSums[to - first] - medianSums[from - first]) / static_cast<double>(count);
  };
  std::optional<Split> best;
  double farthest = -1;
  std::size_t tried = 0;
  double rankSum = 0;
  std::size_t before = 0;
  for (std::size_t b = first; b + 1 < last; ++b) {
    for (std::size_t i = 0; i < benches[b].size(); ++i) {
      rankSum += ranks[before + i];
    }
    before += benches[b].size();
    const std::size_t after = values.size() - before;
    if (before < kFewestASide || after < kFewestASide) {
      continue;
    }
    ++tried;
    const std::size_t at = b + 1;
    const std::size_t reach = std::min(at - first, last - at);
    const auto earlier = level(at - reach, at);
    const auto later = level(at, at + reach);
    if (!earlier || !later || !isStep(*earlier, *later)) {
      continue;
    }
    const double m = static_cast<double>(before);
    const double u = rankSum - m * (m + 1) / 2;
    const double variance = m * (n - m) / 12 * ((n + 1) - ties / (n * (n - 1)));
    const double distance = variance > 0 ? std::abs(u - m * (n - m) / 2) / std::sqrt(variance) : 0;
    if (distance > farthest) {
      farthest = distance;
      best = Split{at, 1, 0};
    }
  }
  if (!best) {
    return std::nullopt;
  }
  const std::size_t split = runsOf(benches, first, best->at).size();
  const std::span<const double> all(values);
  best->pValue = rankSumPValue(all.first(split), all.subspan(split)).value_or(1);
  best->tried = tried;
  return best;
}

// The steps of benches [first, last), found by splitting them again and again, in order.
void findSteps(std::span<const std::vector<double>> benches, std::size_t first, std::size_t last,
               std::vector<std::pair<std::size_t, double>>& found) {
  const auto split = likeliestSplit(benches, first, last);
  if (!split) {
    return;
  }
  const double p = std::min(1.0, split->pValue * static_cast<double>(split->tried));
  if (p >= kStepSignificance) {
    return;
  }
  findSteps(benches, first, split->at, found);
  found.emplace_back(split->at, p);
  findSteps(benches, split->at, last, found);
}

}  // namespace

std::vector<HistoryStep> historySteps(std::span<const std::vector<double>> benches) {
  std::vector<std::pair<std::size_t, double>> found;
  findSteps(benches, 0, benches.size(), found);
  // A split that a later one made needless (its stretches on both sides at one level) goes, until every
  // step left is a step between the stretches beside it.
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (std::size_t i = 0; i < found.size(); ++i) {
      const std::size_t from = i == 0 ? 0 : found[i - 1].first;
      const std::size_t to = i + 1 < found.size() ? found[i + 1].first : benches.size();
      const auto before = median(runsOf(benches, from, found[i].first));
      const auto after = median(runsOf(benches, found[i].first, to));
      if (!before || !after || !isStep(*before, *after)) {
        found.erase(found.begin() + static_cast<std::ptrdiff_t>(i));
        dropped = true;
        break;
      }
    }
  }
  std::vector<HistoryStep> steps;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const std::size_t from = i == 0 ? 0 : found[i - 1].first;
    const std::size_t to = i + 1 < found.size() ? found[i + 1].first : benches.size();
    steps.push_back({found[i].first, *median(runsOf(benches, from, found[i].first)),
                     *median(runsOf(benches, found[i].first, to)), found[i].second});
  }
  return steps;
}

}  // namespace suite
