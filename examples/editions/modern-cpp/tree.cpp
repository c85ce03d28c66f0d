#include "tree.h"

namespace modern {

namespace {

const Entry* findFirst(const Entry& entry, std::string_view name) {
  if (entry.name == name) {
    return &entry;
  }
  for (const auto& child : entry.children) {
    if (const Entry* found = findFirst(*child, name)) {
      return found;
    }
  }
  return nullptr;
}

std::string pathOf(const Entry& entry) {
  return entry.parent == nullptr ? entry.name : pathOf(*entry.parent) + '\\' + entry.name;
}

void listFrom(const Entry& entry, int level, vantrel::ListBox& box) {
  std::string line(static_cast<std::size_t>(2 * (level - 1)), ' ');
  line += entry.name;
  if (entry.isList) {
    line += " (LIST)";
  }
  box.add(line);
  for (const auto& child : entry.children) {
    listFrom(*child, level + 1, box);
  }
}

}  // namespace

Tree::Tree() : Tree(std::random_device{}()) {}

void Tree::fill(int budget) {
  root_ = std::make_unique<Entry>("C:", nullptr, true);
  remaining_ = budget;
  while (remaining_ > 0) {
    grow(*root_, 1);
  }
}

// A child counts only after its own sub-tree has grown, and the budget is tested after each child, so a
// sub-list always gets at least one child and a tree may end a few entries over its budget.
void Tree::grow(Entry& list, int level) {
  const int count = draw(25) + 1;
  for (int i = 0; i < count; ++i) {
    std::string name(static_cast<std::size_t>(draw(8) + 1), ' ');
    for (char& letter : name) {
      letter = static_cast<char>('a' + draw(26));
    }
    const bool isList = draw(10 * level) == 0;
    Entry& child = *list.children.emplace_back(std::make_unique<Entry>(std::move(name), &list, isList));
    if (isList) {
      grow(child, level + 1);
    }
    if (--remaining_ < 1) {
      return;
    }
  }
}

void Tree::release() noexcept {
  root_.reset();
}

std::string Tree::find(std::string_view name) const {
  const Entry* found = root_ ? findFirst(*root_, name) : nullptr;
  return found != nullptr ? pathOf(*found) : std::string();
}

void Tree::list(vantrel::ListBox& box) const {
  if (root_) {
    listFrom(*root_, 1, box);
  }
}

}  // namespace modern
