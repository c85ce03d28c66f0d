/*
 * Turns lists of per-run instruction counts into a summary text and looks for fragments of it. One
 * parameterized body serves all the cases: counted() wraps the counts in runs,
 * instructionSummary() prints them, and each expected fragment must occur somewhere in the text,
 * so the layout around the fragments is not pinned.
 */
#include "suite/output/instruction_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "suite/run/callgrind.h"
#include "tests/support/counted_runs.h"

namespace suite {
namespace {

using testing::counted;

struct AgreementCase {
  const char* name;
  // One entry per run; nullopt is a run without counts, which the table must not count.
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

// The spread is taken over the middle of the two runs, not over the smaller: 21000 / 710500 =
// 2.96%, where 21000 / 700000 would give 3.00%.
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
