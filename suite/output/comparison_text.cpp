#include "suite/output/comparison_text.h"

#include <map>

#include "suite/run/metrics.h"
#include "suite/util/line_text.h"
#include "suite/util/number_text.h"
#include "suite/util/table.h"

namespace suite {

std::string comparisonText(const Comparison& comparison, const ExportedBench& before,
                           const ExportedBench& after, const CompareSettings& settings) {
  // Names, dates and context come from the files: printed with their control characters escaped.
  const auto dated = [](const ExportedBench& record) {
    return terminalText(record.name + (record.date.empty() ? "" : " (" + record.date + ")"));
  };
  std::string out;
  for (const auto& warning : comparison.contextWarnings) {
    out += "warning: " + terminalText(warning) + "\n";
  }
  if (!comparison.contextWarnings.empty()) {
    out += "\n";
  }
  out += "vantrel compare: " + dated(before) + " to " + dated(after) + "\n\n";
  Table table({"Edition", "Metric", "Old", "New", "Change",
               confidenceText(settings.bootstrap.confidence) + " CI", "p", "Verdict"},
              {Align::Left, Align::Left, Align::Right, Align::Right, Align::Right, Align::Left, Align::Right,
               Align::Left});
  std::string last;
  std::map<Verdict, std::size_t> counts;
  for (const auto& change : comparison.changes) {
    const auto& metric = metricInfo(change.metric);
    const auto optional = [](const std::optional<double>& value, auto format) {
      return value ? format(*value) : std::string("–");
    };
    table.addRow(
        {change.command == last ? std::string() : terminalText(change.command),
         std::string(metric.label) + " [" + std::string(metric.unit) + "]",
         optional(change.before, measureText), optional(change.after, measureText),
         optional(change.change, signedPercentText),
         change.interval ? intervalText(change.interval->low, change.interval->high, signedPercentText) : "–",
         optional(change.pValue, pValueText), verdictText(change.verdict)});
    last = change.command;
    ++counts[change.verdict];
  }
  out += table.render();
  out += '\n';
  out += std::to_string(counts[Verdict::Improved]) + " improved, " +
         std::to_string(counts[Verdict::Regressed]) + " regressed, " +
         std::to_string(counts[Verdict::NoChange]) + " no change";
  if (counts[Verdict::NoData] > 0) {
    out += ", " + std::to_string(counts[Verdict::NoData]) + " no data";
  }
  out += ".\nA change counts when its p-value (Mann-Whitney U of the two sets of runs) is below " +
         shortNumber(settings.significance) + "\nand its whole interval lies beyond ±" +
         percentText(settings.noiseThreshold) + ".\n";
  for (const auto& command : comparison.onlyBefore) {
    out += terminalText(command + " is only in " + before.name) + "\n";
  }
  for (const auto& command : comparison.onlyAfter) {
    out += terminalText(command + " is only in " + after.name) + "\n";
  }
  return out;
}

}  // namespace suite
