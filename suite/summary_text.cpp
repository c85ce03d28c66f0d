/*
 * Renders a bench result as text: a heading, a table of figures for each edition and metric, a
 * table of ratios when there are editions to pair, and a list of failed runs when there are some.
 * The statistics and ratios come from helpers; this code chooses the rows, rounds the numbers and
 * marks wide spreads. The note under the first table depends on a flag gathered while its rows are
 * built, so it can only follow them.
 */
#include "suite/summary_text.h"

#include <cmath>

#include "suite/exports.h"
#include "suite/ratios.h"
#include "suite/table.h"

namespace suite {

namespace {

std::string percent(double share) {
  // Infinity is caught first so that it prints without a percent sign; a finite share of 0.125
  // becomes "12.5%".
  if (std::isinf(share)) {
    return "inf";
  }
  return fixed(share * 100, 1) + "%";
}

}  // namespace

// Rounds count from zero, so round 0 reads as "run 1" or "warm-up 1". run.edition must be a valid
// index into settings.editions.
std::string runName(const BenchSettings& settings, const RunRecord& run) {
  return std::string(settings.editions[run.edition].name) + (run.warmup ? " warm-up " : " run ") +
         std::to_string(run.round + 1);
}

std::string benchSummary(const BenchResult& result) {
  const auto& settings = result.settings;
  std::string out = "vantrel bench: " + std::to_string(settings.runs) +
                    (settings.runs == 1 ? " run" : " runs") + " per edition after " +
                    std::to_string(settings.warmup) + (settings.warmup == 1 ? " warm-up" : " warm-ups") +
                    ", interleaved, each in a fresh process\n\n";

  Table table(
      {"Edition", "Metric", "Runs", "Median", "Min", "Max", "Spread"},
      {Align::Left, Align::Left, Align::Right, Align::Right, Align::Right, Align::Right, Align::Left});
  bool anyWide = false;
  for (std::size_t e = 0; e < settings.editions.size(); ++e) {
    const std::string name(settings.editions[e].name);
    bool first = true;
    for (const auto& metric : metricInfos()) {
      const std::string label = std::string(metric.label) + " [" + std::string(metric.unit) + "]";
      const auto stats = summary(result, e, metric.metric);
      // The name stands only in the first row of an edition's group, even when that row has no
      // figures.
      const std::string edition = first ? name : std::string();
      first = false;
      if (!stats) {
        table.addRow({edition, label, "0", "–", "–", "–"});
        continue;
      }
      // Times other than Wall and Cpu are shown whole; those two, and metrics that are not times,
      // keep one decimal.
      const int decimals =
          metric.isTime && metric.metric != Metric::Wall && metric.metric != Metric::Cpu ? 0 : 1;
      const bool wide = isWideSpread(*stats);
      anyWide = anyWide || wide;
      table.addRow({edition, label, std::to_string(stats->count), fixed(stats->median, decimals),
                    fixed(stats->min, decimals), fixed(stats->max, decimals),
                    percent(relativeSpread(*stats)) + (wide ? " !" : "")});
    }
  }
  out += table.render();
  out += "\nSpread is (max - min) / median";
  out += anyWide ? "; ! marks one above " + fixed(kWideSpread * 100, 0) +
                       "%: rerun with more --runs on a quieter machine.\n"
                 : ".\n";

  const auto pairs = ratioPairs(settings.editions);
  if (!pairs.empty()) {
    std::vector<std::string> header{"Ratio (median over runs)"};
    std::vector<Align> alignment{Align::Left};
    for (const auto metric : kComparedMetrics) {
      header.emplace_back(info(metric).label);
      alignment.push_back(Align::Right);
    }
    Table ratios(header, alignment);
    for (const auto& pair : pairs) {
      std::vector<std::string> row{ratioLabel(result, pair) + " (" + std::string(ratioKindName(pair.kind)) +
                                   ")"};
      for (const auto metric : kComparedMetrics) {
        const auto ratio = medianRatio(result, pair, metric);
        row.push_back(ratio ? fixed(*ratio, 2) : "–");
      }
      ratios.addRow(row);
    }
    out += "\n" + ratios.render();
  }

  std::string failures;
  for (const auto& run : result.runs) {
    // Warm-ups that failed are listed too. Reading run.error relies on a run that is not ok()
    // carrying one.
    if (!run.ok()) {
      failures += "  " + runName(settings, run) + ": " + *run.error + "\n";
    }
  }
  if (!failures.empty()) {
    out += "\nFailed runs:\n" + failures;
  }
  return out;
}

}  // namespace suite
