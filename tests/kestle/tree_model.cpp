/*
 * Grows a tree of plain nodes from rand() and flattens it into indented lines. FillModel seeds,
 * calls Grow on the root while budget is left, then has List walk the result. One Grower serves
 * the whole recursion, so its counters run across levels. The draws go child count first, then
 * each child's name length, letters and kind; reordering them changes the tree.
 */
#include "tree_model.h"

#include <cstdlib>
#include <memory>

namespace {

struct Node {
  std::string name;
  bool list = false;
  std::vector<std::unique_ptr<Node>> children;
};

struct Grower {
  int remaining;
  int entries = 0;
  bool lastUnitToList = false;

  void Grow(Node& list, int level) {
    const int count = rand() % 25 + 1;
    for (int i = 1; i <= count; ++i) {
      --remaining;
      const bool lastUnit = remaining == 0;
      std::string name;
      for (int length = rand() % 8 + 1; length > 0; --length) {
        name += static_cast<char>('a' + rand() % 26);
      }
      auto child = std::make_unique<Node>();
      child->name = name;
      child->list = rand() % (level * 10) == 0;
      ++entries;
      Node& added = *child;
      list.children.push_back(std::move(child));
      if (added.list) {
        lastUnitToList = lastUnitToList || lastUnit;
        Grow(added, level + 1);
      }
      // Tests for exactly 0. If the last unit went to a sub-list, the nested Grow has already
      // taken the budget to -1 or lower, so this level and those above it run to their drawn
      // counts.
      if (remaining == 0) {
        break;
      }
    }
  }
};

void List(const Node& node, int level, std::vector<std::string>& lines) {
  lines.push_back(std::string(2 * static_cast<std::size_t>(level > 1 ? level - 1 : 0), ' ') + node.name +
                  (node.list ? " (LIST)" : ""));
  for (const auto& child : node.children) {
    List(*child, level + 1, lines);
  }
}

}  // namespace

ModelFill FillModel(unsigned seed, int count) {
  Node root;
  root.name = "C:";
  root.list = true;
  Grower grower{count};
  srand(seed);
  while (grower.remaining > 0) {
    grower.Grow(root, 1);
  }
  ModelFill fill;
  List(root, 1, fill.listing);
  fill.entries = grower.entries;
  fill.remaining = grower.remaining;
  fill.lastUnitToList = grower.lastUnitToList;
  return fill;
}
