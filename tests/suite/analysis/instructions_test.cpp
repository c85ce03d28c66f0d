/*
 * Checks that instruction counts are divided by the entries handled, phase by phase, and that runs
 * without counts are left out.
 */
#include "suite/analysis/instructions.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "suite/run/callgrind.h"
#include "tests/support/counted_runs.h"

namespace suite {
namespace {

using testing::counted;

TEST(InstructionsPerEntry, OfTheMeasuredSuccessfulCountedRuns) {
  // Each run handles 1000 entries, so 802000 instructions give 802. The total adds the three
  // phases: 802000 + 700700 + 400000 gives 1902.7. The empty middle run adds no value.
  const auto result = counted(
      {InstructionCounts{800000, 700000, 400000}, std::nullopt, InstructionCounts{802000, 700700, 400000}});
  EXPECT_EQ(instructionsPerEntry(result, 0, InstructionPhase::Construction), (std::vector<double>{800, 802}));
  EXPECT_EQ(instructionsPerEntry(result, 0, InstructionPhase::Find), (std::vector<double>{700, 700.7}));
  EXPECT_EQ(instructionsPerEntry(result, 0, InstructionPhase::Total), (std::vector<double>{1900, 1902.7}));
  // Ten trees of 100 entries; 200 searches of 3000 instructions each: 30 per entry visited.
  InstructionCounts withMisses{800000, 700000, 400000, 600000, 200, 10};
  EXPECT_EQ(instructionsPerEntry(counted({withMisses, std::nullopt}), 0, InstructionPhase::MissedSearch),
            std::vector<double>{30});
  // Runs that counted no missed searches give an empty list, not zeros.
  EXPECT_TRUE(instructionsPerEntry(result, 0, InstructionPhase::MissedSearch).empty());
}

}  // namespace
}  // namespace suite
