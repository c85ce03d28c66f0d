// Object entries built from tree shapes, and the walks the merrow-oop tests make over them.
#pragma once

#include <memory>
#include <vector>

#include "merrow/oop_entries.h"
#include "tests/support/tree_shape.h"

// A new root with `shape`'s name and every entry below it, made through AddEntry and AddNode.
std::unique_ptr<BListEntry> BuildTree(const support::TreeShape& shape);

// The shape of `entry` and everything below it.
support::TreeShape ShapeOf(BSingleEntry* entry);

// `entry` and every entry below it, in pre-order, read straight from the child lists.
std::vector<BSingleEntry*> EntriesInPreOrder(BSingleEntry* entry);

// The entry's kind as the tests tell it, without its virtual operations.
bool IsList(const BSingleEntry* entry);
int ChildCount(const BSingleEntry* entry);
BSingleEntry* ChildAt(const BSingleEntry* list, int index);
