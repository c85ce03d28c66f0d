/*
 * Checks the plain entries in three respects: which of the two types has a virtual destructor, the
 * state a new leaf or list starts in, and the path read upwards through the parent links. The path
 * test works on a small tree from MerrowPlain::Build, held by its root's unique_ptr.
 */
#include "merrow/plain_entries.h"

#include <memory>
#include <type_traits>

#include <gtest/gtest.h>

#include "plain/engine.h"
#include "tests/support/tree_shape.h"

namespace {

static_assert(!std::is_polymorphic_v<BSingleEntry>,
              "a leaf has no virtual operation, not even its destructor");
// The base has no virtual destructor, so deleting a list through a BSingleEntry pointer would be
// undefined; it has to be deleted as a BListEntry.
static_assert(std::has_virtual_destructor_v<BListEntry>);

TEST(MerrowPlainEntries, NewEntriesAreUnnamedAndWithoutParent) {
  const BSingleEntry leaf;
  const BListEntry list;
  EXPECT_FALSE(leaf.IsList);
  EXPECT_FALSE(leaf.GetIsList());
  EXPECT_TRUE(leaf.Name.IsEmpty());
  EXPECT_EQ(leaf.Parent, nullptr);
  EXPECT_TRUE(list.IsList);
  EXPECT_TRUE(list.GetIsList());
  EXPECT_TRUE(list.Name.IsEmpty());
  EXPECT_EQ(list.Parent, nullptr);
  ASSERT_NE(list.List, nullptr);
  EXPECT_EQ(list.List->Count(), 0);
}

TEST(MerrowPlainEntries, EntryPathFollowsTheParentLinks) {
  std::unique_ptr<BListEntry> root = MerrowPlain::Build(support::ParseTreeShape("C:(abc(de) f)"));
  // The list holds each entry as its BSingleEntry part, which is not where a BListEntry begins.
  const auto* abc = static_cast<BListEntry*>(static_cast<BSingleEntry*>(root->List->Get(0)));
  auto* de = static_cast<BSingleEntry*>(abc->List->Get(0));
  auto* f = static_cast<BSingleEntry*>(root->List->Get(1));
  EXPECT_EQ(root->EntryPath(), String("C:"));
  EXPECT_EQ(de->EntryPath(), String("C:\\abc\\de"));
  EXPECT_EQ(f->EntryPath(), String("C:\\f"));
}

TEST(MerrowPlainEntries, DestroyEntryOfNoneDoesNothing) {
  DestroyEntry(nullptr);
}

}  // namespace
