/*
 * Builds one Markdown text from a finished bench, from the top down: wall times, two tables of
 * phases and peak memory, the ratios, the interfered runs and the warnings. Rows are addressed by
 * their index in the settings, which the summaries and estimates take as well. A row or ratio
 * without data keeps its place in its table with a dash or a note, while the ratio table, the
 * interfered runs and the warnings drop out whole when they have nothing to list.
 */
#include "suite/export/bench_markdown.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "suite/analysis/estimates.h"
#include "suite/analysis/ratios.h"
#include "suite/run/interference.h"
#include "suite/run/metrics.h"
#include "suite/util/number_text.h"

namespace suite {

std::string benchMarkdown(const BenchResult& result, const std::vector<std::string>& warnings) {
  const auto editionCount = result.settings.rows.size();
  std::vector<std::optional<Summary>> walls;
  // Infinity loses to any finite mean, so the first row that has a summary takes the lead.
  double fastest = std::numeric_limits<double>::infinity();
  const Summary* fastestSummary = nullptr;
  for (std::size_t e = 0; e < editionCount; ++e) {
    walls.push_back(summary(result, e, Metric::Wall));
  }
  // The pointer is taken only once `walls` is full: a push_back after it could move the summaries
  // and leave it dangling. On equal means the strict comparison keeps the earlier row.
  for (const auto& wall : walls) {
    if (wall && wall->mean < fastest) {
      fastest = wall->mean;
      fastestSummary = &*wall;
    }
  }
  std::string out = "| Command | Mean [ms] | Min [ms] | Max [ms] | Relative |\n|:---|---:|---:|---:|---:|\n";
  for (std::size_t e = 0; e < editionCount; ++e) {
    out += "| `" + result.settings.label(e) + "` | ";
    const auto& wall = walls[e];
    if (!wall) {
      out += "no successful run | | | |\n";
      continue;
    }
    out += measureText(wall->mean) + " ± " + measureText(wall->stddev) + " | " + measureText(wall->min) +
           " | " + measureText(wall->max) + " | ";
    // Compared by address, not by mean, so exactly one row is the reference and shows 1.00 without
    // a spread; a later row with the same mean still gets its ±.
    if (&*wall == fastestSummary) {
      out += "1.00 |\n";
      continue;
    }
    // The relative error of a quotient, as hyperfine propagates it.
    const double relative = wall->mean / fastest;
    // Means of 200 and 100 with deviations of 6 and 4 give a ratio of 2 and error shares of 0.03
    // and 0.04, which combine to 0.05: the row reads 2 ± 0.1 before rounding.
    const double spread =
        relative * std::hypot(wall->stddev / wall->mean, fastestSummary->stddev / fastestSummary->mean);
    out += ratioText(relative) + " ± " + ratioText(spread) + " |\n";
  }

  // Two tables of the same shape, each cell made by `cellOf` from the row's estimate of that metric: the
  // medians first, their spread after them.
  const auto table = [&](std::string_view first, const auto& cellOf) {
    std::string text = "\n| " + std::string(first) + " | Allocator |";
    // The rule grows in the same loop as the header, one right-aligned column per metric, because
    // Markdown wants as many columns in the one as in the other.
    std::string rule = "|:---|:---|";
    for (const auto metric : kComparedMetrics) {
      text += ' ';
      text += metricInfo(metric).label;
      text += " [ms] |";
      rule += "---:|";
    }
    text += " Peak RSS [MiB] |\n" + rule + "---:|\n";
    for (std::size_t e = 0; e < editionCount; ++e) {
      text += "| `" + result.settings.label(e) + "` | " +
              std::string(allocatorInfo(result.settings.rows[e].allocator).name) + " |";
      for (const auto metric : kComparedMetrics) {
        text += ' ';
        text += cellOf(estimate(result, e, metric));
        text += " |";
      }
      text += ' ';
      text += cellOf(estimate(result, e, Metric::PeakResident));
      text += " |\n";
    }
    return text;
  };
  out += table("Edition: median [" + confidenceText(kConfidence) + " CI]",
               [](const std::optional<Estimate>& found) {
                 if (!found) {
                   return std::string("–");
                 }
                 std::string text = measureText(found->summary.median);
                 // An estimate may come without an interval; its median then stands alone.
                 if (found->interval) {
                   text += ' ';
                   text += intervalWithConfidence(*found->interval, measureText);
                 }
                 return text;
               });
  out += table("Edition: mean ± σ (min … max)", [](const std::optional<Estimate>& found) {
    return found ? meanText(found->summary) + " (" + rangeText(found->summary) + ")" : std::string("–");
  });

  const auto pairs = ratioPairs(result.settings.rows);
  if (!pairs.empty()) {
    out +=
        "\n| Ratio (median of the per-round ratios) | Compares | Metric | Ratio [95% CI] | p |\n"
        "|:---|:---|:---|:---|---:|\n";
    for (const auto& pair : pairs) {
      for (const auto metric : kComparedMetrics) {
        out += "| " + ratioLabel(result, pair) + " | " + ratioKindName(pair.kind) + " | " +
               std::string(metricInfo(metric).label) + " | ";
        // The pairs come from the settings' rows alone, so a pair may lack the data for a ratio; a
        // ratio may in turn lack its p-value, which gets a dash of its own.
        const auto ratio = ratioEstimate(result, pair, metric);
        if (!ratio) {
          out += "– | – |\n";
          continue;
        }
        out +=
            ratioWithInterval(*ratio) + " | " + (ratio->pValue ? pValueText(*ratio->pValue) : "–") + " |\n";
      }
    }
  }
  std::string interfered;
  for (const auto& run : result.runs) {
    if (const auto found = run.warmup ? std::nullopt : interference(run)) {
      interfered += "- " + runName(result.settings, run) + ": " + interferenceText(*found) + "\n";
    }
  }
  if (!interfered.empty()) {
    out += "\nInterfered runs, a timed phase more than " + percentText(kInterferedShare) +
           " of its time off the processor:\n\n" + interfered;
  }
  if (!warnings.empty()) {
    out += "\nWarnings:\n\n";
    for (const auto& warning : warnings) {
      out += "- " + warning + "\n";
    }
  }
  return out;
}

}  // namespace suite
