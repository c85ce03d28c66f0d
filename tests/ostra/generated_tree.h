// What the generated trees of both Ostra programs must be, whatever the entry design.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "components/random.h"
#include "tests/support/generated_name.h"
#include "tests/support/tree_shape.h"

// Where a growth step counts a child against the budget.
enum class BudgetRule {
  AfterSubTree,  // object design: once the child's sub-tree is grown, then stop below 1
  First,         // plain design: before anything is drawn for it, stop at 0 or less once it is appended
};

struct ExpectedFill {
  support::TreeShape tree;
  int remaining = 0;
};

// The tree that FillTree(budget) must grow on a fresh root from `seed`, drawn here in the documented
// order: per step its count of 1 to 25; per child its length of 1 to 8, its letters left to right and
// its kind (a list for 0 out of 10 x level), a sub-list's whole step following its kind at once.
inline ExpectedFill ExpectedFillFrom(std::uint64_t seed, int budget, BudgetRule rule) {
  RandSeed = seed;
  ExpectedFill fill{support::TreeShape{"C:", true, {}}, budget};
  const auto grow = [&](const auto& self, support::TreeShape& list, int level) -> void {
    const int count = Random(25) + 1;
    for (int i = 0; i < count; ++i) {
      if (rule == BudgetRule::First) {
        --fill.remaining;
      }
      support::TreeShape child;
      const int length = Random(8) + 1;
      for (int j = 0; j < length; ++j) {
        child.name += static_cast<char>(Random(26) + 97);
      }
      child.isList = Random(10 * level) == 0;
      if (child.isList) {
        self(self, child, level + 1);
      }
      list.children.push_back(std::move(child));
      if (rule == BudgetRule::AfterSubTree ? --fill.remaining < 1 : fill.remaining <= 0) {
        return;
      }
    }
  };
  while (fill.remaining > 0) {
    grow(grow, fill.tree, 1);
  }
  return fill;
}
