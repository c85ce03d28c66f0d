/*
 * Reads the instruction counts that runs carry and scales them to one entry, so that runs can be
 * compared. instructionsPerEntry picks the runs of a row and passes each one's counts to perEntry,
 * which takes the phase's count from instructions, except for missed searches, which it scales by
 * calls and tree size.
 */
#include "suite/analysis/instructions.h"

#include <array>
#include <optional>

namespace suite {

namespace {

constexpr std::array<InstructionPhaseInfo, 5> kPhases{{
    {InstructionPhase::Construction, "construction", "Construction"},
    {InstructionPhase::Find, "find", "Find"},
    {InstructionPhase::Destruction, "destruction", "Destruction"},
    {InstructionPhase::Total, "total", "Total"},
    {InstructionPhase::MissedSearch, "missed_search", "Missed search"},
}};

// Per entry of the phase: for the missed search, per entry it visits, one search of one tree.
std::optional<double> perEntry(const InstructionCounts& counts, InstructionPhase phase,
                               std::uint64_t entries) {
  if (phase != InstructionPhase::MissedSearch) {
    return static_cast<double>(instructions(counts, phase)) / static_cast<double>(entries);
  }
  // Both are divisors below; a run without missed searches gives no figure instead of a false one.
  if (counts.missedSearchCalls == 0 || counts.trees == 0) {
    return std::nullopt;
  }
  // Instructions per call over the mean entries per tree: 6000 instructions in 10 calls are 600 a
  // call, and 400 entries in 4 trees are 100 a tree, which gives 6 per entry.
  return static_cast<double>(counts.missedSearch) / static_cast<double>(counts.missedSearchCalls) /
         (static_cast<double>(entries) / static_cast<double>(counts.trees));
}

}  // namespace

std::span<const InstructionPhaseInfo> instructionPhases() {
  return kPhases;
}

std::uint64_t instructions(const InstructionCounts& counts, InstructionPhase phase) {
  switch (phase) {
    case InstructionPhase::Construction:
      return counts.construction;
    case InstructionPhase::Find:
      return counts.find;
    case InstructionPhase::Destruction:
      return counts.destruction;
    case InstructionPhase::Total:
      return counts.total();
    case InstructionPhase::MissedSearch:
      return counts.missedSearch;
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return 0;
}

std::vector<double> instructionsPerEntry(const BenchResult& result, std::size_t row, InstructionPhase phase) {
  std::vector<double> values;
  for (const auto& run : result.runs) {
    if (run.row != row || run.warmup || !run.ok() || !run.instructions) {
      continue;
    }
    // Tests whether there is a figure, not whether it is nonzero, so a figure of 0 is kept. Runs
    // without one are skipped, so an index into the result does not identify a run.
    if (const auto value =
            perEntry(*run.instructions, phase, result.settings.rows[row].edition.benchEntries)) {
      values.push_back(*value);
    }
  }
  return values;
}

}  // namespace suite
