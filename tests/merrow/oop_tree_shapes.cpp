/*
 * Turns shapes into entries and entries back into shapes, by recursion over the children. Building
 * goes through AddNode and AddEntry; reading tells the kind by dynamic_cast and takes children
 * from the TList, so it does not rest on GetEntry.
 */
#include "oop_tree_shapes.h"

namespace {

void AddChildren(BListEntry& list, const support::TreeShape& shape) {
  for (const support::TreeShape& child : shape.children) {
    const String name(child.name);
    if (child.isList) {
      AddChildren(*list.AddNode(name), child);
    } else {
      list.AddEntry(name);
    }
  }
}

void Collect(BSingleEntry* entry, std::vector<BSingleEntry*>& entries) {
  entries.push_back(entry);
  for (int i = 0; i < ChildCount(entry); ++i) {
    Collect(ChildAt(entry, i), entries);
  }
}

}  // namespace

std::unique_ptr<BListEntry> BuildTree(const support::TreeShape& shape) {
  auto root = std::make_unique<BListEntry>(String(shape.name));
  // The unique_ptr already owns the root, so an exception while children are added frees the part
  // built so far.
  AddChildren(*root, shape);
  return root;
}

support::TreeShape ShapeOf(BSingleEntry* entry) {
  support::TreeShape shape{std::string(entry->Name.View()), IsList(entry), {}};
  for (int i = 0; i < ChildCount(entry); ++i) {
    shape.children.push_back(ShapeOf(ChildAt(entry, i)));
  }
  return shape;
}

std::vector<BSingleEntry*> EntriesInPreOrder(BSingleEntry* entry) {
  std::vector<BSingleEntry*> entries;
  Collect(entry, entries);
  return entries;
}

bool IsList(const BSingleEntry* entry) {
  return dynamic_cast<const BListEntry*>(entry) != nullptr;
}

int ChildCount(const BSingleEntry* entry) {
  const auto* list = dynamic_cast<const BListEntry*>(entry);
  return list == nullptr ? 0 : list->List->Count();
}

BSingleEntry* ChildAt(const BSingleEntry* list, int index) {
  // The cast to a reference throws std::bad_cast for a leaf. Callers stay clear of that by
  // bounding the index with ChildCount, which is 0 for a leaf.
  return static_cast<BSingleEntry*>(dynamic_cast<const BListEntry&>(*list).List->Get(index));
}
