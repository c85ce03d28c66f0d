/*
 * Lays out a ScaleResult as a text table with one row per phase and one for memory under each
 * edition, followed by a list of failures if there are any. A figure that is missing shows as a
 * dash, and its cause, if the run failed, appears in that list.
 */
#include "suite/scale/scale_summary.h"

#include <vector>

#include "suite/util/number_text.h"
#include "suite/util/table.h"

namespace suite {

std::string scaleSummary(const ScaleResult& result) {
  std::string out =
      "vantrel scale: cost per entry against the tree's budget, each figure from a process of its own\n\n";
  std::vector<std::string> header{"Edition", "Phase"};
  std::vector<Align> alignment{Align::Left, Align::Left};
  for (const long budget : kScaleBudgets) {
    header.push_back(std::to_string(budget));
    alignment.push_back(Align::Right);
  }
  Table table(header, alignment);
  for (std::size_t e = 0; e < result.settings.editions.size(); ++e) {
    // The edition's name stands only in the first of its rows.
    bool first = true;
    for (const auto& phase : scalePhases()) {
      std::vector<std::string> row{first ? std::string(result.settings.editions[e].name) : std::string(),
                                   std::string(phase.label) + " [ns/entry]"};
      first = false;
      for (const long budget : kScaleBudgets) {
        const auto* point = result.find(e, phase.phase, budget);
        row.push_back(point != nullptr && point->ok() ? fixed(point->nsPerEntry, 1) : "–");
      }
      table.addRow(row);
    }
    // The empty first cell keeps the memory row in step with the header: two text columns, then
    // one per budget.
    std::vector<std::string> memory{{}, "Memory [B/entry]"};
    for (const long budget : kScaleBudgets) {
      const auto bytes = bytesPerEntry(result, e, budget);
      memory.push_back(bytes ? fixed(*bytes, 1) : "–");
    }
    table.addRow(memory);
  }
  out += table.render();
  out +=
      "\nMemory per entry: the growth of the construction process's peak resident memory over the smallest\n"
      "budget's, divided by the entries made beyond it.\n";
  std::string failures;
  // Goes through the points as they ran, so failures are listed by budget first, unlike the table.
  for (const auto& point : result.points) {
    if (!point.ok()) {
      failures += "  " + std::string(result.settings.editions[point.edition].name) + " " +
                  benchmarkName(point.phase, point.budget) + ": " + *point.error + "\n";
    }
  }
  if (!failures.empty()) {
    out += "\nFailed:\n" + failures;
  }
  return out;
}

}  // namespace suite
