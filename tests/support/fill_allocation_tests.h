// The cost profile of a fill, as allocations: what the benchmark measures must not change unnoticed.
// A typed suite, instantiated by each edition's test program for its engine, whose traits give
//   - Session, Open() and PeerOf(session): the program's window;
//   - FreshRoot(peer): the empty root that a fill grows from, made where the design makes it;
//   - GrowFromSeed(peer, seed, budget): a fill's growth, drawn from `seed`;
//   - Prescribed(seed, budget): the allocations the design prescribes for that growth;
//   - kDesign, for the instantiation's name (support::DesignName).
// Each budget is a test of its own, named after it, which records the allocations per entry made.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "tests/support/allocation_failure.h"
#include "tests/support/allocation_tally.h"
#include "tests/support/design_name.h"

namespace support {

template <class E>
class FillAllocations : public testing::Test {
 protected:
  // The growth makes exactly what the design prescribes, and the next fresh root gives all of it back.
  static void ExpectPrescribed(unsigned seed, int budget) {
    const AllocationTally prescribed = E::Prescribed(seed, budget);
    typename E::Session session = E::Open();
    typename E::Peer peer = E::PeerOf(session);
    E::FreshRoot(peer);
    const long live = allocation::Live();
    const long before = allocation::Count();
    E::GrowFromSeed(peer, seed, budget);
    const long made = allocation::Count() - before;
    EXPECT_EQ(made, prescribed.allocations) << prescribed.entries << " entries";

    E::FreshRoot(peer);
    EXPECT_EQ(allocation::Live(), live) << "the fresh root takes what the old one gave back";
    RecordProperty("allocations_per_entry", std::to_string(static_cast<double>(made) / prescribed.entries));
  }
};
TYPED_TEST_SUITE_P(FillAllocations);

TYPED_TEST_P(FillAllocations, Budget1) {
  this->ExpectPrescribed(1, 1);
}
TYPED_TEST_P(FillAllocations, Budget100) {
  this->ExpectPrescribed(7, 100);
}
TYPED_TEST_P(FillAllocations, Budget1000) {
  this->ExpectPrescribed(42, 1000);
}
TYPED_TEST_P(FillAllocations, Budget100000) {
  this->ExpectPrescribed(3, 100000);
}

REGISTER_TYPED_TEST_SUITE_P(FillAllocations, Budget1, Budget100, Budget1000, Budget100000);

}  // namespace support
