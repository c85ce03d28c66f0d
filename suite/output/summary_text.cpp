#include "suite/output/summary_text.h"

#include <algorithm>
#include <cmath>

#include "suite/analysis/estimates.h"
#include "suite/analysis/ratios.h"
#include "suite/run/metrics.h"
#include "suite/stats/rank_tests.h"
#include "suite/util/number_text.h"
#include "suite/util/table.h"

namespace suite {

namespace {

std::string plural(std::size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string header(const BenchResult& result) {
  const auto& settings = result.settings;
  std::string out = "vantrel bench: " + plural(result.rounds, "run", "runs") + " of each edition";
  if (settings.targetPrecision) {
    const std::string target = "±" + percentText(*settings.targetPrecision);
    out += result.reachedPrecision ? " (every interval within " + target + ")"
                                   : " (not every interval within " + target + " by --runs " +
                                         std::to_string(settings.runs) + ")";
  }
  out += " after " + plural(settings.warmup, "warm-up", "warm-ups") + ", each in a fresh process\n";
  out += "Rounds in a shuffled order (--seed " + std::to_string(settings.seed) + ")";
  if (!settings.cpus.empty()) {
    std::string cpus;
    for (const auto cpu : settings.cpus) {
      if (!cpus.empty()) {
        cpus += ',';
      }
      cpus += std::to_string(cpu);
    }
    out += (settings.cpus.size() == 1 ? ", every twin on processor " : ", every twin on processors ") + cpus;
  }
  return out + "\n";
}

}  // namespace

std::string benchSummary(const BenchResult& result) {
  const auto& settings = result.settings;
  std::string out = header(result) + "\n";

  const std::string confidence = confidenceText(kConfidence);
  Table table({"Edition", "Metric", "Runs", "Median", confidence + " CI", "±", "", "MAD", "Mean ± σ",
               "Min … Max", "Outliers"},
              {Align::Left, Align::Left, Align::Right, Align::Right, Align::Left, Align::Right, Align::Left,
               Align::Right, Align::Right, Align::Right, Align::Left});
  bool anyWide = false;
  bool anyShort = false;
  bool anyWithout = false;
  bool anyTooFewForOutliers = false;
  std::size_t withOutliers = 0;
  std::size_t measured = 0;
  for (std::size_t e = 0; e < settings.rows.size(); ++e) {
    bool first = true;
    for (const auto& metric : metricInfos()) {
      const std::string label = std::string(metric.label) + " [" + std::string(metric.unit) + "]";
      const auto found = estimate(result, e, metric.metric);
      const std::string edition = first ? settings.label(e) : std::string();
      first = false;
      if (!found) {
        table.addRow({edition, label, "0", "–", "–", "–", "", "–", "–", "–"});
        continue;
      }
      ++measured;
      withOutliers += found->outliers.total() > 0 ? 1 : 0;
      const bool wide = found->isWide(wideMark(settings));
      anyWide = anyWide || wide;
      const auto& interval = found->interval;
      anyShort = anyShort || (interval && interval->confidence < kConfidence);
      anyWithout = anyWithout || !interval;
      anyTooFewForOutliers = anyTooFewForOutliers || found->summary.count < kFewestForOutliers;
      table.addRow({edition, label, std::to_string(found->summary.count), measureText(found->summary.median),
                    interval ? intervalWithConfidence(*interval, measureText) : "–",
                    interval ? percentText(found->halfWidthShare()) : "–", wide ? "!" : "",
                    measureText(found->summary.mad), meanText(found->summary), rangeText(found->summary),
                    describeOutliers(found->outliers)});
    }
  }
  out += table.render();
  out += "\n" + confidence +
         " CI: the order-statistic interval of the median, whatever the distribution; ±: how far it\n"
         "reaches from the median.\n";
  if (anyShort) {
    out += "A share after an interval: fewer than " + std::to_string(fewestRunsFor(kConfidence)) +
           " runs allow no " + confidence +
           " one, and [min, max] holds the median\nwith the confidence shown.\n";
  }
  if (anyWithout) {
    out += "Fewer than 3 runs give no interval.\n";
  }
  out +=
      "MAD: the median absolute deviation. Mean ± σ: the runs' mean and standard deviation; Min … Max:\n"
      "their range.\n";
  if (anyTooFewForOutliers) {
    out += "Outliers are counted from " + std::to_string(kFewestForOutliers) + " runs.\n";
  }
  if (anyWide && !settings.targetPrecision) {
    out += "!: an interval reaching further than ±" + percentText(kWideInterval) +
           "; more --runs narrow it, and --target-precision " + fixed(kWideInterval * 100, 0) +
           " runs\nuntil none does.\n";
  } else if (anyWide) {
    out += "!: an interval reaching further than the target, ±";
    out += percentText(*settings.targetPrecision);
    out += result.reachedPrecision
               ? "; the target holds for Construction, Destruction, Find, Total and\nWall only.\n"
               : ".\n";
  }
  if (settings.targetPrecision && !result.reachedPrecision && result.interruptedBy == 0) {
    out += "The target precision ±";
    out += percentText(*settings.targetPrecision);
    out += " was not reached in --runs ";
    out += std::to_string(settings.runs);
    out +=
        " rounds; a larger --runs, a looser --target-precision or a quieter\nmachine may reach it (the exit "
        "status stays 0).\n";
  }
  if (withOutliers > 0) {
    out +=
        "Outliers: beyond Tukey's fences (mild 1.5, severe 3 interquartile ranges, the range at least\n"
        "1 ms), found in " +
        std::to_string(withOutliers) + " of " + plural(measured, "metric", "metrics") +
        ".\nOther programs may have interfered: rerun on a quiet machine, perhaps with more --warmup.\n";
  }

  const auto pairs = ratioPairs(settings.rows);
  if (!pairs.empty()) {
    Table ratios({"Ratio (median of the per-round ratios)", "Metric", "Ratio [" + confidence + " CI]", "p"},
                 {Align::Left, Align::Left, Align::Left, Align::Right});
    // The largest of the smallest p-values the rows can reach, where that is not below the significance.
    double leastOutOfReach = 0;
    for (const auto& pair : pairs) {
      bool first = true;
      for (const auto metric : kComparedMetrics) {
        const std::string name =
            first ? ratioLabel(result, pair) + " (" + ratioKindName(pair.kind) + ")" : std::string();
        first = false;
        const auto ratio = ratioEstimate(result, pair, metric);
        if (!ratio) {
          ratios.addRow({name, std::string(metricInfo(metric).label), "–", "–"});
          continue;
        }
        ratios.addRow({name, std::string(metricInfo(metric).label), ratioWithInterval(*ratio),
                       ratio->pValue ? pValueText(*ratio->pValue) : "–"});
        if (ratio->leastPValue >= settings.significance) {
          leastOutOfReach = std::max(leastOutOfReach, ratio->leastPValue);
        }
      }
    }
    out += '\n';
    out += ratios.render();
    out += "\np: Wilcoxon's signed-rank test of the paired runs; below ";
    out += shortNumber(settings.significance);
    out += ", a difference as clear is unlikely\nbetween two editions that take the same time.\n";
    if (leastOutOfReach > 0) {
      const std::string needed = std::to_string(signedRankCountFor(settings.significance));
      out += "Too few rounds for p below " + shortNumber(settings.significance) +
             ": with every round's two runs " + "apart the same way, p is " + pValueText(leastOutOfReach) +
             "\nhere at the least; it takes " + needed + " rounds whose two runs differ (--runs " + needed +
             " or more).\n";
    }
  }

  std::string failures;
  for (const auto& run : result.runs) {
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
