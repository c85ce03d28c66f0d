/*
 * Checks the object entries of merrow-oop directly, with no window and no fill. Trees are made by
 * hand through AddEntry and AddNode, or by MerrowOop::Build from a shape text, and then read back
 * through GetEntry, Find, EntryPath and the public Name, Parent and List fields. Two tests go
 * below that level: one reads virtual table slots out of member pointers, the other runs a build
 * again and again with allocations failing. The allocation counters are shared by the whole
 * program, so a test compares them only around its own calls.
 */
#include "merrow/oop_entries.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "oop/engine.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/tree_shape.h"

namespace {

TEST(MerrowOopEntries, GetTextIsTheNameWithListsMarkedAndGetNameTheBareName) {
  BSingleEntry leaf("abc");
  BListEntry list("abc");
  BListEntry root("C:");
  EXPECT_EQ(leaf.GetText(), String("abc"));
  EXPECT_EQ(list.GetText(), String("abc (LIST)"));
  EXPECT_EQ(root.GetText(), String("C: (LIST)"));
  EXPECT_EQ(leaf.GetName(), String("abc"));
  EXPECT_EQ(list.GetName(), String("abc"));
  EXPECT_EQ(list.Name, String("abc")) << "GetText must not change the name";
}

// Passing &root fills in Parent and nothing more; appending to the list is left to AddEntry and
// AddNode. That is why leaf and list can be locals here: root does not hold them and so does not
// release them when it goes out of scope.
TEST(MerrowOopEntries, ConstructorsSetTheParentOrNone) {
  BListEntry root("C:");
  const BSingleEntry orphan("a");
  const BSingleEntry leaf("b", &root);
  const BListEntry list("c", &root);
  EXPECT_EQ(orphan.Parent, nullptr);
  EXPECT_EQ(root.Parent, nullptr);
  EXPECT_EQ(leaf.Parent, &root);
  EXPECT_EQ(list.Parent, &root);
  ASSERT_NE(list.List, nullptr);
  EXPECT_EQ(list.List->Count(), 0);
  EXPECT_EQ(root.List->Count(), 0) << "a parent given to a constructor does not take the child";
}

TEST(MerrowOopEntries, AddAppendsInOrderAndLinksTheParent) {
  BListEntry root("C:");
  BSingleEntry* leaf = root.AddEntry("a");
  BListEntry* node = root.AddNode("b");
  BSingleEntry* deep = node->AddEntry("c");

  ASSERT_EQ(root.List->Count(), 2);
  EXPECT_EQ(root.GetEntry(0), leaf);
  EXPECT_EQ(root.GetEntry(1), node);
  EXPECT_EQ(leaf->Name, String("a"));
  EXPECT_EQ(node->Name, String("b"));
  EXPECT_EQ(leaf->Parent, &root);
  EXPECT_EQ(node->Parent, &root);
  EXPECT_EQ(deep->Parent, node);
  EXPECT_EQ(deep->EntryPath(), String("C:\\b\\c"));
  EXPECT_EQ(node->EntryPath(), String("C:\\b")) << "a path holds names, never display texts";
  EXPECT_EQ(root.EntryPath(), String("C:"));
}

// The root has three children, so 3 is the first index past the end. Its entry 1 is b, whose only
// child c sits at index 0, so index 1 is already outside.
TEST(MerrowOopEntries, GetEntryGivesNoneOutsideTheChildren) {
  std::unique_ptr<BListEntry> root = MerrowOop::Build(support::ParseTreeShape("C:(a b(c) d)"));
  BSingleEntry* leaf = root->GetEntry(0);
  ASSERT_NE(leaf, nullptr);
  const std::pair<BSingleEntry*, int> none[] = {{root.get(), -1}, {root.get(), 3}, {root.get(), 1000},
                                                {leaf, 0},        {leaf, -1},      {root->GetEntry(1), 1}};
  for (const auto& [entry, index] : none) {
    EXPECT_EQ(entry->GetEntry(index), nullptr) << entry->Name.c_str() << " index " << index;
  }
  EXPECT_EQ(root->GetEntry(2)->Name, String("d"));
  EXPECT_EQ(root->GetEntry(1)->GetEntry(0)->Name, String("c"));
}

// A leaf takes no children: both answers are none, nothing is made and no message is raised.
TEST(MerrowOopEntries, ALeafTakesNoChildren) {
  BListEntry root("C:");
  BSingleEntry* leaf = root.AddEntry("a");
  // Counted after the leaf exists, so that only what the two refused calls leave behind could
  // change it.
  const long live = allocation::Live();
  EXPECT_EQ(leaf->AddEntry("x"), nullptr);
  EXPECT_EQ(leaf->AddNode("y"), nullptr);
  EXPECT_EQ(allocation::Live(), live);
  EXPECT_EQ(leaf->GetEntry(0), nullptr);
  EXPECT_EQ(root.List->Count(), 1);
}

// A leaf's AddNode asks AddEntry through the virtual table: a kind of leaf that takes children gets them.
TEST(MerrowOopEntries, ALeafsAddNodeCallsAddEntryThroughTheVirtualTable) {
  struct Taking : BSingleEntry {
    using BSingleEntry::BSingleEntry;
    BSingleEntry* AddEntry(String name) override {
      asked = std::move(name);
      return nullptr;
    }
    String asked;
  } leaf("a");
  EXPECT_EQ(leaf.AddNode("node"), nullptr);
  // The null result alone proves little, since a plain leaf's AddEntry also returns none; the
  // recorded name shows that the override ran.
  EXPECT_EQ(leaf.asked, String("node"));
}

TEST(MerrowOopEntries, FindIsPreOrderWithTheEntryItself) {
  std::unique_ptr<BListEntry> root = MerrowOop::Build(support::ParseTreeShape(support::kSampleTree));
  BSingleEntry leaf("a");
  EXPECT_EQ(leaf.Find("a"), &leaf);
  EXPECT_EQ(leaf.Find("b"), nullptr);
  EXPECT_EQ(leaf.Find("A"), nullptr) << "names are compared case for case";
  EXPECT_EQ(root->Find("C:"), root.get());
  // Whole names are compared: abc comes before its child a in pre-order, yet is passed over.
  EXPECT_EQ(root->Find("a")->EntryPath(), String("C:\\abc\\a"));
  EXPECT_EQ(root->Find("q")->EntryPath(), String("C:\\p\\k\\r\\q"));
  EXPECT_EQ(root->Find("X"), nullptr);
}

// The Itanium C++ ABI writes a pointer to a virtual operation as 1 + its offset in the virtual table.
std::ptrdiff_t Slot(auto member) {
  static_assert(sizeof member == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t words[2];
  std::memcpy(words, &member, sizeof words);
  // With 8-byte pointers, slot 4 is stored as 1 + 4 * 8 = 33, and (33 - 1) / 8 gives 4 back. The
  // second word, the adjustment of this, is ignored.
  return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

TEST(MerrowOopEntries, VirtualOperationsTakeTheirSlotsInOrder) {
  EXPECT_EQ(Slot(&BSingleEntry::GetText), 0);
  EXPECT_EQ(Slot(&BSingleEntry::Find), 1);
  EXPECT_EQ(Slot(&BSingleEntry::AddEntry), 2);
  EXPECT_EQ(Slot(&BSingleEntry::AddNode), 3);
  EXPECT_EQ(Slot(&BSingleEntry::GetEntry), 4);
  EXPECT_EQ(Slot(&BListEntry::GetEntry), 4);
  static_assert(std::has_virtual_destructor_v<BListEntry>);
}

// The entry is made with the ordinary new (std::bad_alloc), its name and the list's storage with the
// component library's (EOutOfMemory); whichever fails, the entry not yet taken by the list is freed.
TEST(MerrowOopEntries, AnAddThatFailsLeavesNothingBehind) {
  const long failures = allocation::FailEachAllocation(
      [] {
        BListEntry root("C:");
        // Six rounds give the root 12 children, enough for its item storage to grow after the
        // first block, so a failure can also strike while a finished entry is being appended.
        for (int i = 0; i < 6; ++i) {
          root.AddNode("node")->AddEntry("leaf");
          root.AddEntry("a");
        }
      },
      allocation::Raises::OutOfMemoryOrBadAlloc);
  EXPECT_GT(failures, 20);
}

}  // namespace
