/*
 * Writes a finished comparison as terminal text: warnings, a heading, a table with one line per
 * change, the verdict counts and the notes needed to read them. The verdicts arrive decided and
 * are only formatted here. Filling the table also gathers the counts and flags that choose the
 * notes below it, so the table has to come first. The two bench records serve only the note on run
 * counts, which looks up how many samples stood behind a change.
 */
#include "suite/output/comparison_text.h"

#include <algorithm>
#include <map>

#include "suite/analysis/estimates.h"
#include "suite/stats/rank_tests.h"
#include "suite/util/line_text.h"
#include "suite/util/number_text.h"
#include "suite/util/table.h"

namespace suite {

namespace {

// Where some row has too few runs for any p-value below the significance, which leaves every change of
// it "no change": the sentence saying so and what would do; empty otherwise.
std::string unreachableNote(const Comparison& comparison, const ExportedBench& before,
                            const ExportedBench& after, double significance) {
  // Finds the change whose least possible p-value is the largest, the one furthest from ever
  // counting. Changes without a p-value are passed over, and the first wins a tie.
  const Change* worst = nullptr;
  for (const auto& change : comparison.changes) {
    if (change.pValue && (worst == nullptr || change.leastPValue > worst->leastPValue)) {
      worst = &change;
    }
  }
  // A p-value must be strictly below the significance to count, so a least value equal to it is
  // out of reach too. At a significance of 0.05, a least value of 0.1 brings the note and one of
  // 0.01 does not.
  if (worst == nullptr || worst->leastPValue < significance) {
    return {};
  }
  const auto count = [&](const ExportedBench& record, const std::string& command) {
    // The old side is looked up by the change's baseline and the new side by its command, since
    // the two can differ. A row or figure that is not in the record counts as 0 runs, and at() is
    // reached only once the key is known to exist.
    const auto row = std::ranges::find(record.rows, command, &ExportedBench::Row::command);
    const std::string key(worst->figure->key);
    return row == record.rows.end() || !row->samples.contains(key) ? 0 : row->samples.at(key).size();
  };
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) about a chain of operator+ that starts
  // with a literal.
  std::string note = "With ";
  note += std::to_string(count(before, worst->baseline));
  note += " and ";
  note += std::to_string(count(after, worst->command));
  note += " runs no p-value can fall below ";
  note += shortNumber(significance);
  note += " (the least is ";
  note += pValueText(worst->leastPValue);
  note += "), so no change of them counts;\n";
  note += std::to_string(rankSumCountFor(significance));
  note += " runs on each side can reach it.\n";
  return note;
}

}  // namespace

std::string comparisonText(const Comparison& comparison, const ExportedBench& before,
                           const ExportedBench& after, const CompareSettings& settings) {
  // Names, dates and context come from the files: printed with their control characters escaped.
  const auto dated = [](const std::string& name, const std::string& date) {
    return terminalText(name + (date.empty() ? "" : " (" + date + ")"));
  };
  std::string out;
  for (const auto& warning : comparison.contextWarnings) {
    out += "warning: " + terminalText(warning) + "\n";
  }
  if (!comparison.contextWarnings.empty()) {
    out += "\n";
  }
  out += "vantrel compare: " + dated(comparison.beforeName, comparison.beforeDate) + " to " +
         dated(comparison.afterName, comparison.afterDate) + "\n\n";
  Table table(
      {"Edition", "Metric", "Old", "New", "Change", confidenceText(kConfidence) + " CI", "p", "Verdict"},
      {Align::Left, Align::Left, Align::Right, Align::Right, Align::Right, Align::Left, Align::Right,
       Align::Left});
  // The row name of the line before: a run of lines for the same row shows it once and leaves the
  // cell blank after that. Names are compared before escaping.
  std::string last;
  // Reading a verdict that never came up adds it with a count of 0, so the summary can index the
  // map freely.
  std::map<Verdict, std::size_t> counts;
  bool anyUngated = false;
  bool anyShift = false;
  bool anyCoarse = false;
  for (const auto& change : comparison.changes) {
    const auto optional = [](const std::optional<double>& value, auto format) {
      return value ? format(*value) : std::string("–");
    };
    const auto row = change.rowName();
    std::string verdict = verdictText(change.verdict);
    // Only a regression or an improvement gets the star, and the flag makes sure its footnote
    // appears exactly when a star does.
    if (!change.gated && (change.verdict == Verdict::Regressed || change.verdict == Verdict::Improved)) {
      verdict += " *";
      anyUngated = true;
    }
    // The cells must keep the order and number of the eight headings above. A missing figure or
    // p-value shows as a dash, so the columns still line up.
    table.addRow({row == last ? std::string() : terminalText(row), figureLabel(*change.figure),
                  optional(change.before, measureText), optional(change.after, measureText),
                  changeText(change), judgedIntervalText(change, judgedThreshold(change, settings)),
                  change.pValue ? pValueBeside(*change.pValue, settings.significance) : "–", verdict});
    last = row;
    ++counts[change.verdict];
    anyShift = anyShift || change.shift.has_value();
    // True once some change had to clear a bar above the general threshold: with a noise threshold
    // of 0.02, a resolution threshold of 0.05 sets it and one of 0.01 does not.
    anyCoarse = anyCoarse || change.resolutionThreshold > settings.noiseThreshold;
  }
  out += table.render();
  out += '\n';
  out += std::to_string(counts[Verdict::Improved]) + " improved, " +
         std::to_string(counts[Verdict::Regressed]) + " regressed, " +
         std::to_string(counts[Verdict::NoChange]) + " no change";
  // The other three counts are printed even at 0; this one only when some change lacked data.
  if (counts[Verdict::NoData] > 0) {
    out += ", " + std::to_string(counts[Verdict::NoData]) + " no data";
  }
  out += ".\nA change counts when its p-value (" + std::string(testDescription(comparison.test)) +
         ") is below " + shortNumber(settings.significance) + "\nand its whole interval lies beyond " +
         thresholdText(settings.noiseThreshold) + ".\n";
  if (anyCoarse) {
    out +=
        "Where one step of a figure's clock is more (a whole millisecond, from a twin that writes no\n"
        "trace), its interval must lie beyond that step as a share of the smaller median.\n";
  }
  if (anyShift) {
    out +=
        "A change from an old run of 0 has no share: its interval is of new - old, and it counts beyond\n" +
        thresholdText(settings.noiseThreshold) + " of the old median (beyond 0 from a median of 0).\n";
  }
  if (anyUngated) {
    out += "*: a figure outside --gate, which cannot fail it.\n";
  }
  // Adds nothing when there is no p-value at all or when even the worst-placed change could reach
  // significance.
  out += unreachableNote(comparison, before, after, settings.significance);
  for (const auto& command : comparison.onlyBefore) {
    out += terminalText(command + " is only in " + comparison.beforeName) + "\n";
  }
  for (const auto& command : comparison.onlyAfter) {
    out += terminalText(command + " is only in " + comparison.afterName) + "\n";
  }
  return out;
}

}  // namespace suite
