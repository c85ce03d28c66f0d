// The cost profile of a fill, as allocations: what the benchmark measures must not change unnoticed.
//
// Both Merrow designs prescribe the same allocations for the growth of a fill (the root made first):
//   - a leaf:       2 (the object, made with new; its name, header and characters in one block)
//   - a list entry: 3 (the object; its name; its own TList)
//   - each list's item storage, the root's included: 1 for its first 4 children, 1 more at each
//     doubling (8, 16, 32 ...).
// On a fill of 100000 that comes to 2.22 allocations per entry made (merrow-oop and merrow-plain
// alike; the exact figure depends on the tree drawn, which the test recomputes from the seed). Names
// are moved into their entries and shared when passed by value, never copied. ResetRoot releases every
// one of them, one by one.
// Every one of them is a block of the component library's memory manager (list storage above 1 KiB, of
// lists past 128 children, one of the system allocator), which the allocation hook counts alike.
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "seeded_fill.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/allocation_tally.h"
#include "tests/support/form_session.h"
#include "tests/support/merrow/expected_edition.h"
#include "tests/support/merrow/expected_fill.h"

namespace {

struct FillCase {
  unsigned seed;
  int budget;
};

class FillAllocations : public testing::TestWithParam<FillCase> {};

TEST_P(FillAllocations, AreThoseTheDesignPrescribesAndAllAreReleased) {
  const auto [seed, budget] = GetParam();
  support::AllocationTally prescribed;
  support::AddPrescribed(ExpectedFillFrom(seed, budget, Edition().stopRule).tree, prescribed);

  support::FormSession session(Form1);
  TForm1Peer peer(session.Form());
  // An empty fill makes the root where the design makes it there, so that only the growth is counted.
  peer.ResetRoot();
  peer.FillTree(0);
  const long live = allocation::Live();
  peer.Remaining() = budget;
  srand(seed);
  const long before = allocation::Count();
  while (peer.Remaining() > 0) {
    peer.GrowLevel(peer.Root(), 1);
  }
  const long made = allocation::Count() - before;
  EXPECT_EQ(made, prescribed.allocations) << prescribed.entries << " entries";

  peer.ResetRoot();
  peer.FillTree(0);
  EXPECT_EQ(allocation::Live(), live) << "the fresh root takes what the old one gave back";
  RecordProperty("allocations_per_entry", std::to_string(static_cast<double>(made) / prescribed.entries));
}

INSTANTIATE_TEST_SUITE_P(Budgets, FillAllocations,
                         testing::Values(FillCase{1, 1}, FillCase{7, 100}, FillCase{42, 1000},
                                         FillCase{3, 100000}),
                         [](const auto& test) { return "Budget" + std::to_string(test.param.budget); });

}  // namespace
