// Plain entries built from tree shapes, and the walks the ostra-plain tests make over them.
#pragma once

#include <vector>

#include "ostra/plain_entries.h"
#include "tests/support/tree_shape.h"

// A new root with `shape`'s name and every entry below it, made as the window makes them.
TListEntry* BuildTree(const support::TreeShape& shape);

// The shape of `entry` and everything below it.
support::TreeShape ShapeOf(const TSingleEntry* entry);

// `entry` and every entry below it, in pre-order.
std::vector<const TSingleEntry*> EntriesInPreOrder(const TSingleEntry* entry);

bool IsList(const TSingleEntry* entry);
int ChildCount(const TSingleEntry* entry);
const TSingleEntry* ChildAt(const TSingleEntry* list, int index);
