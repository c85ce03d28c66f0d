#include "suite/output/summary_text.h"

#include <cmath>

#include "suite/analysis/estimates.h"
#include "suite/analysis/ratios.h"
#include "suite/run/metrics.h"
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
    out += ", every twin on processors " + cpus;
  }
  return out + "\n";
}

}  // namespace

std::string benchSummary(const BenchResult& result) {
  const auto& settings = result.settings;
  std::string out = header(result) + "\n";

  const std::string confidence = confidenceText(settings.bootstrap.confidence);
  Table table({"Edition", "Metric", "Runs", "Median", confidence + " CI", "±", "", "MAD", "Outliers"},
              {Align::Left, Align::Left, Align::Right, Align::Right, Align::Left, Align::Right, Align::Left,
               Align::Right, Align::Left});
  bool anyWide = false;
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
        table.addRow({edition, label, "0", "–", "–", "–", "", "–"});
        continue;
      }
      ++measured;
      withOutliers += found->outliers.total() > 0 ? 1 : 0;
      const bool wide = found->isWide();
      anyWide = anyWide || wide;
      const auto& interval = found->interval;
      table.addRow({edition, label, std::to_string(found->summary.count), measureText(found->summary.median),
                    interval ? intervalText(interval->low, interval->high, measureText) : "–",
                    interval ? percentText(found->halfWidthShare()) : "–", wide ? "!" : "",
                    measureText(found->summary.mad), describeOutliers(found->outliers)});
    }
  }
  out += table.render();
  out += "\n" + confidence +
         " CI: the bootstrap interval of the median; ±: how far it reaches from the median.\n"
         "MAD: the median absolute deviation.\n";
  if (anyWide) {
    out += "!: an interval reaching further than ±" + percentText(kWideInterval) +
           "; more --runs narrow it, and --target-precision " + fixed(kWideInterval * 100, 0) +
           " runs\nuntil none does.\n";
  }
  if (withOutliers > 0) {
    out += "Outliers: beyond Tukey's fences (mild 1.5, severe 3 interquartile ranges), found in " +
           std::to_string(withOutliers) + " of " + plural(measured, "metric", "metrics") +
           ".\nOther programs may have interfered: rerun on a quiet machine, perhaps with more --warmup.\n";
  }

  const auto pairs = ratioPairs(settings.rows);
  if (!pairs.empty()) {
    Table ratios({"Ratio (median of the per-round ratios)", "Metric", "Ratio [" + confidence + " CI]", "p"},
                 {Align::Left, Align::Left, Align::Left, Align::Right});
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
      }
    }
    out += "\n" + ratios.render();
    out +=
        "\np: Wilcoxon's signed-rank test of the paired runs; below 0.05, a difference as clear is unlikely\n"
        "between two editions that take the same time.\n";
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
