// What the generated trees of the Ostra and Merrow engines must be. Their fills draw alike from the
// program's generator; they differ in the generator, in where a child counts against the budget and in
// when a growth step stops.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/engine_facts.h"
#include "tests/support/tree_shape.h"

namespace support {

struct ExpectedFill {
  TreeShape tree;
  int remaining = 0;
};

// The tree that a fill of `budget` must grow on a fresh root, drawn here with `draw(n)` (0 to n - 1 from
// the generator as the caller seeded it) in the documented order: per step its count of 1 to 25; per
// child its length of 1 to 8, its letters left to right and its kind (a list for 0 out of 10 x level),
// a sub-list's whole step following its kind at once.
template <class Draw>
ExpectedFill ExpectedFillFrom(int budget, BudgetRule rule, Draw draw) {
  ExpectedFill fill{TreeShape{"C:", true, {}}, budget};
  const auto grow = [&](const auto& self, TreeShape& list, int level) -> void {
    const int count = draw(25) + 1;
    for (int i = 0; i < count; ++i) {
      if (rule != BudgetRule::AfterSubTree) {
        --fill.remaining;
      }
      TreeShape child;
      const int length = draw(8) + 1;
      for (int j = 0; j < length; ++j) {
        child.name += static_cast<char>('a' + draw(26));
      }
      child.isList = draw(10 * level) == 0;
      if (child.isList) {
        self(self, child, level + 1);
      }
      list.children.push_back(std::move(child));
      if (rule == BudgetRule::AfterSubTree) {
        --fill.remaining;
      }
      if (rule == BudgetRule::FirstStopAtZero ? fill.remaining == 0 : fill.remaining <= 0) {
        return;
      }
    }
  };
  while (fill.remaining > 0) {
    grow(grow, fill.tree, 1);
  }
  return fill;
}

// The listing of `shape` from level 1: its line, then its children's, two blanks deeper per level; a
// list's line ends in `listMarker`.
inline void AppendListing(const TreeShape& shape, std::string_view listMarker,
                          std::vector<std::string>& lines, const std::string& indent = {}) {
  lines.push_back(indent + shape.name + (shape.isList ? std::string(listMarker) : std::string()));
  for (const TreeShape& child : shape.children) {
    AppendListing(child, listMarker, lines, indent + "  ");
  }
}

inline std::vector<std::string> ListingOf(const TreeShape& shape, std::string_view listMarker) {
  std::vector<std::string> lines;
  AppendListing(shape, listMarker, lines);
  return lines;
}

}  // namespace support
