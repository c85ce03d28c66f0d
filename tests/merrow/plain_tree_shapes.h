// Plain entries built from tree shapes, and the walks the merrow-plain tests make over them.
#pragma once

#include <memory>
#include <vector>

#include "merrow/plain_entries.h"
#include "tests/support/tree_shape.h"

// A new root with `shape`'s name and every entry below it, linked as the window links them.
std::unique_ptr<BListEntry> BuildTree(const support::TreeShape& shape);

// The shape of `entry` and everything below it.
support::TreeShape ShapeOf(const BSingleEntry* entry);

// `entry` and every entry below it, in pre-order.
std::vector<const BSingleEntry*> EntriesInPreOrder(const BSingleEntry* entry);

bool IsList(const BSingleEntry* entry);
int ChildCount(const BSingleEntry* entry);
const BSingleEntry* ChildAt(const BSingleEntry* list, int index);
