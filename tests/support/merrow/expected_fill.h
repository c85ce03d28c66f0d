// What the generated trees of both Merrow programs must be: the C library's generator, seeded with
// srand, decides them draw by draw.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/generated_name.h"
#include "tests/support/tree_shape.h"

// When a growth step stops: both count a child before anything is drawn for it and test once the
// child is complete.
enum class StopRule {
  AtZero,         // object design: only when Remaining is exactly 0
  AtZeroOrBelow,  // plain design: when Remaining is 0 or less
};

struct ExpectedFill {
  support::TreeShape tree;
  int remaining = 0;
};

// The tree that a fill of `budget` must grow on a fresh root after srand(seed), drawn here with rand in
// the documented order: per step its count of 1 to 25; per child its length of 1 to 8, its letters left
// to right and its kind (a list for 0 out of 10 x level), a sub-list's whole step following its kind.
inline ExpectedFill ExpectedFillFrom(unsigned seed, int budget, StopRule rule) {
  srand(seed);
  ExpectedFill fill{support::TreeShape{"C:", true, {}}, budget};
  const auto grow = [&](const auto& self, support::TreeShape& list, int level) -> void {
    const int count = rand() % 25 + 1;
    for (int i = 0; i < count; ++i) {
      --fill.remaining;
      support::TreeShape child;
      const int length = rand() % 8 + 1;
      for (int j = 0; j < length; ++j) {
        child.name += static_cast<char>('a' + rand() % 26);
      }
      child.isList = rand() % (10 * level) == 0;
      if (child.isList) {
        self(self, child, level + 1);
      }
      list.children.push_back(std::move(child));
      if (rule == StopRule::AtZero ? fill.remaining == 0 : fill.remaining <= 0) {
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
// list's line ends in `listSuffix`.
inline void AppendListing(const support::TreeShape& shape, std::string_view listSuffix,
                          std::vector<std::string>& lines, const std::string& indent = {}) {
  lines.push_back(indent + shape.name + (shape.isList ? std::string(listSuffix) : std::string()));
  for (const support::TreeShape& child : shape.children) {
    AppendListing(child, listSuffix, lines, indent + "  ");
  }
}

inline std::vector<std::string> ListingOf(const support::TreeShape& shape, std::string_view listSuffix) {
  std::vector<std::string> lines;
  AppendListing(shape, listSuffix, lines);
  return lines;
}
