/*
 * Converts between the tests' nested TreeShape values and linked entries. Make recurses so that
 * each child is a finished subtree before its parent's list takes it. The walks recurse as well
 * and loop up to ChildCount, which is 0 for a leaf, so they never call ChildAt on one.
 */
#include "plain_tree_shapes.h"

namespace {

struct EntryDeleter {
  void operator()(BSingleEntry* entry) const noexcept { DestroyEntry(entry); }
};
using Entry = std::unique_ptr<BSingleEntry, EntryDeleter>;

Entry Make(const support::TreeShape& shape) {
  Entry entry;
  if (shape.isList) {
    auto* list = new BListEntry;
    entry.reset(list);
    for (const support::TreeShape& child : shape.children) {
      Entry made = Make(child);
      // Add comes before release: if it throws, made still owns the child and frees it.
      list->List->Add(made.get());
      made.release()->Parent = list;
    }
  } else {
    entry.reset(new BSingleEntry);
  }
  entry->Name = String(shape.name);
  return entry;
}

void Collect(const BSingleEntry* entry, std::vector<const BSingleEntry*>& entries) {
  // Pushing before the loop gives pre-order: C:(abc(de) f) yields C:, abc, de, f.
  entries.push_back(entry);
  for (int i = 0; i < ChildCount(entry); ++i) {
    Collect(ChildAt(entry, i), entries);
  }
}

}  // namespace

std::unique_ptr<BListEntry> BuildTree(const support::TreeShape& shape) {
  // The top of the shape must be a list, as the downcast is not checked.
  return std::unique_ptr<BListEntry>(static_cast<BListEntry*>(Make(shape).release()));
}

support::TreeShape ShapeOf(const BSingleEntry* entry) {
  support::TreeShape shape{std::string(entry->Name.View()), entry->IsList, {}};
  for (int i = 0; i < ChildCount(entry); ++i) {
    shape.children.push_back(ShapeOf(ChildAt(entry, i)));
  }
  return shape;
}

std::vector<const BSingleEntry*> EntriesInPreOrder(const BSingleEntry* entry) {
  std::vector<const BSingleEntry*> entries;
  Collect(entry, entries);
  return entries;
}

bool IsList(const BSingleEntry* entry) {
  return entry->IsList;
}

int ChildCount(const BSingleEntry* entry) {
  return entry->IsList ? static_cast<const BListEntry*>(entry)->List->Count() : 0;
}

// The caller makes sure that list is a list entry and index is below its ChildCount.
const BSingleEntry* ChildAt(const BSingleEntry* list, int index) {
  return static_cast<const BSingleEntry*>(static_cast<const BListEntry*>(list)->List->Get(index));
}
