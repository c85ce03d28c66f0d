// Object entries built from tree shapes, and the walks the ostra-oop tests make over them.
#pragma once

#include <vector>

#include "ostra/oop_entries.h"
#include "tests/support/tree_shape.h"

// A new root with `shape`'s name and every entry below it, made through AddEntry and AddNode.
TListEntry* BuildTree(const support::TreeShape& shape);

// The shape of `entry` and everything below it.
support::TreeShape ShapeOf(const TSingleEntry* entry);

// `entry` and every entry below it, in pre-order, read straight from the child lists.
std::vector<const TSingleEntry*> EntriesInPreOrder(const TSingleEntry* entry);

// The entry's kind as the tests tell it, without its virtual operations.
bool IsList(const TSingleEntry* entry);
int ChildCount(const TSingleEntry* entry);
const TSingleEntry* ChildAt(const TSingleEntry* list, int index);
