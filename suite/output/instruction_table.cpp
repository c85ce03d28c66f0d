/*
 * Turns a bench's instruction counts into a table with one line per row and phase, then adds notes
 * on how well the runs agree. Each line starts from the figures of instructionsPerEntry, reduced
 * by summarize to a count, a median and a range; the median per press is gathered separately from
 * the runs. While the table fills, the loop remembers the widest spread and whether a line rested
 * on one run, and these decide which notes follow.
 */
#include "suite/output/instruction_table.h"

#include "suite/analysis/instructions.h"
#include "suite/stats/statistics.h"
#include "suite/util/number_text.h"
#include "suite/util/table.h"

namespace suite {

namespace {

// (max - min) / median: how far apart the runs' figures lie.
double relativeSpread(const Summary& summary) {
  // A median of 0 yields 0 instead of a division by zero. Figures of 98, 100 and 103 give (103 -
  // 98) / 100 = 0.05.
  return summary.median != 0 ? (summary.max - summary.min) / summary.median : 0;
}

std::string percent(double share) {
  return fixed(share * 100, 2) + "%";
}

}  // namespace

std::string instructionSummary(const BenchResult& result) {
  const auto& rows = result.settings.rows;
  Table table({"Edition", "Phase", "Runs", "Instructions", "Per entry", "Min", "Max", "Spread"},
              {Align::Left, Align::Left, Align::Right, Align::Right, Align::Right, Align::Right, Align::Right,
               Align::Left});
  double widest = 0;
  std::string widestAt;
  bool anyAgreementUnknown = false;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    bool first = true;
    for (const auto& phase : instructionPhases()) {
      const std::string name = first ? std::string(rows[row].name) : std::string();
      first = false;
      const auto perEntry = instructionsPerEntry(result, row, phase.phase);
      const auto stats = summarize(perEntry);
      // A phase without figures keeps its line, so the row's name, already used up above, is not
      // lost with it.
      if (!stats) {
        table.addRow({name, std::string(phase.label), "0", "–", "–", "–", "–", "–"});
        continue;
      }
      const double spread = relativeSpread(*stats);
      if (stats->count < 2) {
        // The empty check admits the first line with two or more runs even at a spread of 0;
        // without it, runs that agree exactly would get no agreement note.
        anyAgreementUnknown = true;
      } else if (spread > widest || widestAt.empty()) {
        widest = spread;
        widestAt = std::string(rows[row].name) + " " + std::string(phase.label);
      }
      std::vector<double> perPress;
      for (const auto& run : result.runs) {
        // median(perPress) is dereferenced unchecked below, so this filter must admit a run
        // whenever instructionsPerEntry gave a figure.
        if (run.row == row && !run.warmup && run.ok() && run.instructions) {
          perPress.push_back(static_cast<double>(instructions(*run.instructions, phase.phase)));
        }
      }
      table.addRow({name, std::string(phase.label), std::to_string(stats->count),
                    fixed(*median(perPress) / 1e6, 1) + " M", fixed(stats->median, 1), fixed(stats->min, 1),
                    fixed(stats->max, 1), percent(spread) + (spread > kInstructionAgreement ? " !" : "")});
    }
  }
  // The entry count quoted is the first row's, so the sentence fits the whole table only while the
  // rows make equally many entries.
  std::string out =
      "\nInstructions under callgrind, counted only inside the timed phases' functions: the median per "
      "press,\n"
      "and per entry made (" +
      std::to_string(rows.empty() ? 0 : rows.front().edition.benchEntries) +
      " a press). Missed search: the searches for a name that no entry has\n"
      "(the find function's call site that searches most often), per entry each visits. The times above\n"
      "ran under callgrind too, many times slower than without it: compare the instructions, not them.\n\n";
  out += table.render();
  if (!widestAt.empty()) {
    out += "\nThe runs' figures per entry agree within " + percent(widest) + " (widest: " + widestAt + ")" +
           (widest <= kInstructionAgreement
                ? "; within " + fixed(kInstructionAgreement * 100, 0) + "%.\n"
                : "; ! marks a spread beyond " + fixed(kInstructionAgreement * 100, 0) + "%.\n");
    out +=
        "Find varies most: its searches for \"a\", \"ax\", \"axv\" and \"axve\" stop at their first match, "
        "which lies\nelsewhere in every run's trees; construction, destruction and a missed search depend "
        "only "
        "on the\nentries made.\n";
  }
  if (anyAgreementUnknown) {
    out += "A row with one run cannot show agreement: count with --runs 2 or more.\n";
  }
  return out;
}

}  // namespace suite
