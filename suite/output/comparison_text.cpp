#include "suite/output/comparison_text.h"

#include <algorithm>
#include <map>

#include "suite/analysis/estimates.h"
#include "suite/run/metrics.h"
#include "suite/stats/rank_tests.h"
#include "suite/util/line_text.h"
#include "suite/util/number_text.h"
#include "suite/util/table.h"

namespace suite {

namespace {

const ExportedBench::Row* findRow(const ExportedBench& record, const std::string& command) {
  const auto it = std::find_if(record.rows.begin(), record.rows.end(),
                               [&](const ExportedBench::Row& row) { return row.command == command; });
  return it == record.rows.end() ? nullptr : &*it;
}

// Where some row has too few runs for any p-value below the significance, which leaves every change of
// it "no change": the sentence saying so and what would do; empty otherwise.
std::string unreachableNote(const Comparison& comparison, const ExportedBench& before,
                            const ExportedBench& after, double significance) {
  double worst = 0;
  std::pair<std::size_t, std::size_t> sizes;
  for (const auto& change : comparison.changes) {
    const auto* old = findRow(before, change.command);
    const auto* now = findRow(after, change.command);
    if (!change.pValue || old == nullptr || now == nullptr) {
      continue;
    }
    const std::string key(metricInfo(change.metric).key);
    const std::size_t m = old->samples.at(key).size();
    const std::size_t n = now->samples.at(key).size();
    if (const double least = leastRankSumPValue(m, n); least > worst) {
      worst = least;
      sizes = {m, n};
    }
  }
  if (worst < significance) {
    return {};
  }
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) about a chain of operator+ that starts
  // with a literal.
  std::string note = "With ";
  note += std::to_string(sizes.first);
  note += " and ";
  note += std::to_string(sizes.second);
  note += " runs no p-value can fall below ";
  note += shortNumber(significance);
  note += " (the least is ";
  note += pValueText(worst);
  note += "), so no change of them counts;\n";
  note += std::to_string(rankSumCountFor(significance));
  note += " runs on each side can reach it.\n";
  return note;
}

}  // namespace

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
  Table table(
      {"Edition", "Metric", "Old", "New", "Change", confidenceText(kConfidence) + " CI", "p", "Verdict"},
      {Align::Left, Align::Left, Align::Right, Align::Right, Align::Right, Align::Left, Align::Right,
       Align::Left});
  std::string last;
  std::map<Verdict, std::size_t> counts;
  for (const auto& change : comparison.changes) {
    const auto& metric = metricInfo(change.metric);
    const auto optional = [](const std::optional<double>& value, auto format) {
      return value ? format(*value) : std::string("–");
    };
    table.addRow({change.command == last ? std::string() : terminalText(change.command),
                  std::string(metric.label) + " [" + std::string(metric.unit) + "]",
                  optional(change.before, measureText), optional(change.after, measureText),
                  optional(change.change, signedPercentText),
                  change.interval ? intervalWithConfidence(*change.interval, signedPercentText) : "–",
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
  out += unreachableNote(comparison, before, after, settings.significance);
  for (const auto& command : comparison.onlyBefore) {
    out += terminalText(command + " is only in " + before.name) + "\n";
  }
  for (const auto& command : comparison.onlyAfter) {
    out += terminalText(command + " is only in " + after.name) + "\n";
  }
  return out;
}

}  // namespace suite
