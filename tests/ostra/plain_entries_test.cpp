/*
 * Checks what plain `new` leaves in each kind of entry, a nameless leaf or a nameless list whose
 * child list exists but is empty, and releases both through Free.
 */
#include "ostra/plain_entries.h"

#include <gtest/gtest.h>

namespace {

TEST(PlainEntries, PlainCreationMakesAnUnnamedLeaf) {
  auto* leaf = new TSingleEntry;
  EXPECT_FALSE(leaf->FIsList);
  EXPECT_TRUE(leaf->FName.IsEmpty());
  Free(leaf);
}

TEST(PlainEntries, ListCreationMarksTheListAndGivesItAnEmptyChildList) {
  auto* list = new TListEntry;
  EXPECT_TRUE(list->FIsList);
  EXPECT_TRUE(list->FName.IsEmpty());
  ASSERT_NE(list->FList, nullptr);
  EXPECT_EQ(list->FList->Count(), 0);
  Free(list);
}

}  // namespace
