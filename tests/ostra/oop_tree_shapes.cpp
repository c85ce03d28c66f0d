/*
 * Turns tree shapes into linked entries and back, so that tests can compare whole trees as plain
 * data. Building goes through AddNode and AddEntry, which set the parent links; reading rests on
 * IsList, ChildCount and ChildAt, which use the dynamic type and the child lists and so do not
 * depend on First or Next.
 */
#include "oop_tree_shapes.h"

#include "ostra/owned.h"

namespace {

void AddChildren(TListEntry& list, const support::TreeShape& shape) {
  for (const support::TreeShape& child : shape.children) {
    const String name(child.name);
    if (child.isList) {
      AddChildren(*list.AddNode(name), child);
    } else {
      list.AddEntry(name);
    }
  }
}

void Collect(const TSingleEntry* entry, std::vector<const TSingleEntry*>& entries) {
  entries.push_back(entry);
  for (int i = 0; i < ChildCount(entry); ++i) {
    Collect(ChildAt(entry, i), entries);
  }
}

}  // namespace

TListEntry* BuildTree(const support::TreeShape& shape) {
  // Owned while the children are added, so an exception midway frees the partial tree; only a
  // finished one is released to the caller.
  Owned<TListEntry> root(new TListEntry(String(shape.name)));
  AddChildren(*root, shape);
  return root.release();
}

support::TreeShape ShapeOf(const TSingleEntry* entry) {
  support::TreeShape shape{std::string(entry->FName.View()), IsList(entry), {}};
  for (int i = 0; i < ChildCount(entry); ++i) {
    shape.children.push_back(ShapeOf(ChildAt(entry, i)));
  }
  return shape;
}

std::vector<const TSingleEntry*> EntriesInPreOrder(const TSingleEntry* entry) {
  std::vector<const TSingleEntry*> entries;
  Collect(entry, entries);
  return entries;
}

bool IsList(const TSingleEntry* entry) {
  return dynamic_cast<const TListEntry*>(entry) != nullptr;
}

int ChildCount(const TSingleEntry* entry) {
  const auto* list = dynamic_cast<const TListEntry*>(entry);
  return list == nullptr ? 0 : list->FList->Count();
}

// The reference cast throws std::bad_cast when given a leaf. The index must be below ChildCount.
const TSingleEntry* ChildAt(const TSingleEntry* list, int index) {
  return static_cast<const TSingleEntry*>(dynamic_cast<const TListEntry&>(*list).FList->Get(index));
}
