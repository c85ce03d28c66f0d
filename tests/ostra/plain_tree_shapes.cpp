/*
 * Builds plain entries from tree shapes and reads them back for comparison, telling lists from
 * leaves by FIsList alone.
 */
#include "plain_tree_shapes.h"

#include "ostra/owned.h"

namespace {

// Builds an entry with its whole sub-tree. Each list is owned before its children are made, so an
// exception at any depth frees what exists so far.
Owned<TSingleEntry> Make(const support::TreeShape& shape) {
  Owned<TSingleEntry> entry;
  if (shape.isList) {
    auto* list = new TListEntry;
    entry.reset(list);
    for (const support::TreeShape& child : shape.children) {
      Owned<TSingleEntry> made = Make(child);
      // Released only once the list has taken the child: if Add throws, made still frees it, and
      // afterwards the list is its sole owner.
      list->FList->Add(made.get());
      made.release();
    }
  } else {
    entry.reset(new TSingleEntry);
  }
  entry->FName = String(shape.name);
  return entry;
}

void Collect(const TSingleEntry* entry, std::vector<const TSingleEntry*>& entries) {
  entries.push_back(entry);
  for (int i = 0; i < ChildCount(entry); ++i) {
    Collect(ChildAt(entry, i), entries);
  }
}

}  // namespace

// The cast is unchecked, so the top shape must be a list.
TListEntry* BuildTree(const support::TreeShape& shape) {
  return static_cast<TListEntry*>(Make(shape).release());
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
  return entry->FIsList;
}

int ChildCount(const TSingleEntry* entry) {
  return entry->FIsList ? static_cast<const TListEntry*>(entry)->FList->Count() : 0;
}

// Nothing is checked here: the entry must be a list and the index below ChildCount.
const TSingleEntry* ChildAt(const TSingleEntry* list, int index) {
  return static_cast<const TSingleEntry*>(static_cast<const TListEntry*>(list)->FList->Get(index));
}
