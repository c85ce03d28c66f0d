#include "suite/output/instruction_table.h"
#include "suite/analysis/instructions.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace suite {
namespace {

// One row of 1000 entries a press; each run's counts, or none for a run that was not counted.
BenchResult counted(const std::vector<std::optional<InstructionCounts>>& counts) {
  BenchResult result;
  Edition edition{
      .name = "ostra-oop", .family = "ostra", .design = "oop", .format = ReportFormat::MinutesSeconds};
  edition.benchEntries = 1000;
  result.settings.rows = {benchRow(edition)};
  result.settings.runs = counts.size();
  for (std::size_t i = 0; i < counts.size(); ++i) {
    RunRecord run;
    run.round = i;
    run.instructions = counts[i];
    result.runs.push_back(run);
  }
  // A warm-up and a failed run count for nothing.
  RunRecord warmup;
  warmup.warmup = true;
  warmup.instructions = InstructionCounts{1, 1, 1};
  result.runs.push_back(warmup);
  RunRecord failed;
  failed.error = "crashed";
  failed.instructions = InstructionCounts{1, 1, 1};
  result.runs.push_back(failed);
  return result;
}

TEST(InstructionsPerEntry, OfTheMeasuredSuccessfulCountedRuns) {
  const auto result = counted(
      {InstructionCounts{800000, 700000, 400000}, std::nullopt, InstructionCounts{802000, 700700, 400000}});
  EXPECT_EQ(instructionsPerEntry(result, 0, InstructionPhase::Construction), (std::vector<double>{800, 802}));
  EXPECT_EQ(instructionsPerEntry(result, 0, InstructionPhase::Find), (std::vector<double>{700, 700.7}));
  EXPECT_EQ(instructionsPerEntry(result, 0, InstructionPhase::Total), (std::vector<double>{1900, 1902.7}));
  // Ten trees of 100 entries; 200 searches of 3000 instructions each: 30 per entry visited.
  InstructionCounts withMisses{800000, 700000, 400000, 600000, 200, 10};
  EXPECT_EQ(instructionsPerEntry(counted({withMisses, std::nullopt}), 0, InstructionPhase::MissedSearch),
            std::vector<double>{30});
  EXPECT_TRUE(instructionsPerEntry(result, 0, InstructionPhase::MissedSearch).empty());
}

struct AgreementCase {
  const char* name;
  std::vector<std::optional<InstructionCounts>> counts;
  std::vector<std::string> shown;
};

void PrintTo(const AgreementCase& c, std::ostream* out) {
  *out << c.name;
}

class SummaryShowsAgreement : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(SummaryShowsAgreement, OfTheRunsPerEntry) {
  const auto text = instructionSummary(counted(GetParam().counts));
  for (const auto& shown : GetParam().shown) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SummaryShowsAgreement,
    ::testing::Values(
        AgreementCase{"Within",
                      {InstructionCounts{800000, 700000, 400000}, InstructionCounts{804000, 700000, 400000}},
                      {"ostra-oop  Construction      2         0.8 M      802.0   800.0   804.0  0.50%\n",
                       "agree within 0.50% (widest: ostra-oop Construction); within 1%.\n"}},
        AgreementCase{"Beyond",
                      {InstructionCounts{800000, 700000, 400000}, InstructionCounts{800000, 721000, 400000}},
                      {"700.0   721.0  2.96% !",
                       "agree within 2.96% (widest: ostra-oop Find); ! marks a spread beyond 1%.\n"}},
        AgreementCase{"OneRun", {InstructionCounts{800000, 700000, 400000}}, {"count with --runs 2 or more"}},
        AgreementCase{"NoneCounted", {std::nullopt}, {"ostra-oop  Construction      0"}}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace suite
