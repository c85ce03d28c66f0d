// The allocations a design prescribes for a fill, counted as the fill-allocation tests compare them
// with what tests/support/allocation_failure.h counts.
#pragma once

#include <cstddef>

#include "tests/support/tree_shape.h"

namespace support {

struct AllocationTally {
  long entries = 0;
  long allocations = 0;
};

// The allocations of a list's item storage until it holds `children`: 4, then doubling.
inline long StorageSteps(std::size_t children) {
  long steps = 0;
  for (std::size_t capacity = 0; capacity < children; capacity = capacity == 0 ? 4 : 2 * capacity) {
    ++steps;
  }
  return steps;
}

// The tree below `list` and the list's own storage, where a leaf takes 2 allocations and a list entry 3
// beside its storage (both Ostra and both Merrow designs).
inline void AddPrescribed(const TreeShape& list, AllocationTally& tally) {
  tally.allocations += StorageSteps(list.children.size());
  for (const TreeShape& child : list.children) {
    ++tally.entries;
    tally.allocations += child.isList ? 3 : 2;
    if (child.isList) {
      AddPrescribed(child, tally);
    }
  }
}

}  // namespace support
