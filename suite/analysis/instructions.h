// The instruction counts of a bench under callgrind: per phase, and per entry made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "suite/run/bench.h"

namespace suite {

// The three phases, their total, and the missed searches within Find.
enum class InstructionPhase { Construction, Find, Destruction, Total, MissedSearch };

struct InstructionPhaseInfo {
  InstructionPhase phase;
  std::string_view key;    // in exports
  std::string_view label;  // for people
};

std::span<const InstructionPhaseInfo> instructionPhases();

// The trees differ from run to run, so the runs' figures per entry are expected to agree this closely:
// (max - min) / median at most this.
constexpr double kInstructionAgreement = 0.01;

// The instructions of `phase` in one counted run.
std::uint64_t instructions(const InstructionCounts& counts, InstructionPhase phase);

// The instructions of `phase` per entry made (a missed search: per entry it visits), over the measured,
// successful, counted runs of `row` that show it.
std::vector<double> instructionsPerEntry(const BenchResult& result, std::size_t row, InstructionPhase phase);

}  // namespace suite
