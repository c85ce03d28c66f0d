// The cost profile of a fill, as allocations: what the benchmark measures must not change unnoticed.
//
// Both Ostra designs prescribe the same allocations for FillTree on a fresh root:
//   - a leaf:       2 (the object, zero-filled; its name, header and characters in one block)
//   - a list entry: 3 (the object; its name; its own TList)
//   - each list's item storage, the root's included: 1 for its first 4 children, 1 more at each
//     doubling (8, 16, 32 ...).
// On a fill of 100000 that comes to 2.22 allocations per entry made (ostra-oop and ostra-plain alike;
// the exact figure depends on the tree drawn, which the test recomputes from the seed). ResetRoot
// releases every one of them, one by one.
// Every one of them is a block of the component library's memory manager (list storage above 1 KiB, of
// lists past 128 children, one of the system allocator), which the allocation hook counts alike.
#include <cstddef>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "generated_tree.h"
#include "ostra/window_peer.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/allocation_tally.h"
#include "tests/support/form_session.h"
#include "tests/support/ostra/expected_edition.h"

namespace {

BudgetRule EditionRule() {
  return Edition().name == "oop" ? BudgetRule::AfterSubTree : BudgetRule::First;
}

struct FillCase {
  std::uint64_t seed;
  int budget;
};

class FillAllocations : public testing::TestWithParam<FillCase> {};

TEST_P(FillAllocations, AreThoseTheDesignPrescribesAndAllAreReleased) {
  const auto [seed, budget] = GetParam();
  support::AllocationTally prescribed;
  support::AddPrescribed(ExpectedFillFrom(seed, budget, EditionRule()).tree, prescribed);

  support::FormSession session(VTForm);
  TVTFormPeer peer(session.Form());
  peer.ResetRoot();
  const long live = allocation::Live();
  RandSeed = seed;
  const long before = allocation::Count();
  peer.FillTree(budget);
  const long made = allocation::Count() - before;
  EXPECT_EQ(made, prescribed.allocations) << prescribed.entries << " entries";

  peer.ResetRoot();
  EXPECT_EQ(allocation::Live(), live) << "the fresh root takes what the old one gave back";
  RecordProperty("allocations_per_entry", std::to_string(static_cast<double>(made) / prescribed.entries));
}

INSTANTIATE_TEST_SUITE_P(Budgets, FillAllocations,
                         testing::Values(FillCase{1, 1}, FillCase{7, 100}, FillCase{42, 1000},
                                         FillCase{3, 100000}),
                         [](const auto& test) { return "Budget" + std::to_string(test.param.budget); });

}  // namespace
