// The allocations of a fill, for the program's own engine (engine.h).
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
#include <gtest/gtest.h>

#include "engine.h"
#include "tests/support/fill_allocation_tests.h"

// The suites are declared in namespace support, where their instantiation must stand.
namespace support {

INSTANTIATE_TYPED_TEST_SUITE_P(Ostra, FillAllocations, Engine, DesignName);

}  // namespace support
