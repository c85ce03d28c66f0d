// The benchmark's tree as C++20 of today would write it: an entry owns its children in a vector of
// unique_ptr, names are std::string, nothing is virtual, and the numbers come from <random>.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vantrel/twin.h"

namespace modern {

struct Entry {
  Entry(std::string text, const Entry* holder, bool list)
      : name(std::move(text)), parent(holder), isList(list) {}

  std::string name;
  const Entry* parent;  // the list that holds it; none for the root
  bool isList;
  std::vector<std::unique_ptr<Entry>> children;
};

class Tree {
 public:
  Tree();
  // Seeded alike, two trees grow alike: the microbenchmark measures the same trees in every run.
  explicit Tree(std::mt19937::result_type seed) : random_(seed) {}

  void fill(int budget);
  std::string find(std::string_view name) const;
  void release() noexcept;
  void list(vantrel::ListBox& box) const;
  // What is left of the last fill's budget: below 0 by as many entries as it made beyond it.
  int remaining() const noexcept { return remaining_; }

 private:
  void grow(Entry& list, int level);
  int draw(int range) { return std::uniform_int_distribution<int>(0, range - 1)(random_); }

  std::unique_ptr<Entry> root_;
  int remaining_ = 0;
  std::mt19937 random_;
};

static_assert(vantrel::TreeWork<Tree>);

}  // namespace modern
