/*
 * Checks how plain-design entries are created and destroyed; their names are assigned to FName
 * after creation. Live allocation counts show that freeing a root releases everything below it,
 * and recording subclasses log to a shared list to show the order.
 */
#include "ostra/plain_entries.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plain_tree_shapes.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/tree_shape.h"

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

TEST(PlainEntries, FreeingTheRootReleasesTheWholeTree) {
  const long live = allocation::Live();
  TListEntry* root = BuildTree(support::ParseTreeShape(support::kSampleTree));
  // Holds a second reference to the entry's name, so the count must fall from 2 to 1 when the tree
  // goes.
  const String kept = static_cast<TSingleEntry*>(root->FList->Get(0))->FName;
  EXPECT_EQ(kept.RefCount(), 2);
  Free(root);
  EXPECT_EQ(kept.RefCount(), 1);
  EXPECT_EQ(allocation::Live(), live + 1) << "only the kept name's storage may remain";
}

// Records the order in which entries are destroyed.
std::vector<std::string> destroyed;

class RecordingLeaf : public TSingleEntry {
 public:
  explicit RecordingLeaf(const char* name) { FName = name; }
  ~RecordingLeaf() override { destroyed.emplace_back(FName.View()); }
};

class RecordingList : public TListEntry {
 public:
  explicit RecordingList(const char* name) { FName = name; }
  // Logs before the list's own destructor frees its children.
  ~RecordingList() override { destroyed.emplace_back(FName.View()); }
  // Passes ownership to the list. Unlike the object design's helper, it sets no parent link.
  template <class T>
  T* Adopt(T* child) {
    FList->Add(child);
    return child;
  }
};

// A list logs itself before its children are freed, so l is followed by b, m and c before the
// root's last child d.
TEST(PlainEntries, DestructionFreesChildrenFirstToLastEachSubTreeInFull) {
  destroyed.clear();
  auto* root = new RecordingList("C:");
  root->Adopt(new RecordingLeaf("a"));
  RecordingList* list = root->Adopt(new RecordingList("l"));
  list->Adopt(new RecordingLeaf("b"));
  list->Adopt(new RecordingList("m"))->Adopt(new RecordingLeaf("c"));
  root->Adopt(new RecordingLeaf("d"));
  Free(root);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"C:", "a", "l", "b", "m", "c", "d"}));
}

}  // namespace
