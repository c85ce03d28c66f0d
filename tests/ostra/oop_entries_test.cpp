/*
 * Checks the object entries one operation at a time: their text, their links, the refusals of a
 * leaf, the walk over children and the search by name. Small cases make their entries on the
 * stack; the walk and the search use a fresh sample tree per test, whose owner must outlive the
 * raw pointers taken from it. Child positions are read straight from FList, so First, Next and
 * Find are compared with the stored lists and not with each other.
 */
#include "ostra/oop_entries.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "components/exceptions.h"
#include "oop/engine.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/tree_shape.h"

namespace {

using Tree = OstraOop::Tree;

Tree Sample() {
  return OstraOop::Build(support::ParseTreeShape(support::kSampleTree));
}

TSingleEntry* Child(const TListEntry& list, int index) {
  return static_cast<TSingleEntry*>(list.FList->Get(index));
}

TEST(OopEntries, GetTextIsTheNameWithListsMarked) {
  const TSingleEntry leaf("abc");
  const TListEntry list("abc");
  const TListEntry root("C:");
  EXPECT_EQ(leaf.GetText(), String("abc"));
  EXPECT_EQ(list.GetText(), String("abc (LIST)"));
  EXPECT_EQ(root.GetText(), String("C: (LIST)"));
  EXPECT_EQ(list.FName, String("abc")) << "GetText must not change the name";
}

TEST(OopEntries, NewEntriesHaveNoParentAndNoChildren) {
  const TSingleEntry leaf("a");
  const TListEntry list("b");
  EXPECT_EQ(leaf.FParent, nullptr);
  EXPECT_EQ(list.FParent, nullptr);
  ASSERT_NE(list.FList, nullptr);
  EXPECT_EQ(list.FList->Count(), 0);
  EXPECT_EQ(list.First(), nullptr);
}

TEST(OopEntries, AddAppendsInOrderAndLinksTheParent) {
  TListEntry root("C:");
  TSingleEntry* leaf = root.AddEntry("a");
  TListEntry* node = root.AddNode("b");
  TSingleEntry* deep = node->AddEntry("c");

  // Fatal on a wrong count, because the next lines read positions 0 and 1.
  ASSERT_EQ(root.FList->Count(), 2);
  EXPECT_EQ(Child(root, 0), leaf);
  EXPECT_EQ(Child(root, 1), node);
  EXPECT_EQ(leaf->FName, String("a"));
  EXPECT_EQ(node->FName, String("b"));
  EXPECT_EQ(leaf->FParent, &root);
  EXPECT_EQ(node->FParent, &root);
  EXPECT_EQ(deep->FParent, node);
  EXPECT_EQ(node->FList->Count(), 1);
  EXPECT_EQ(deep->EntryPath(), String("C:\\b\\c"));
}

// One operation a leaf must refuse. The call is a plain function pointer, so its lambda can
// capture nothing and must return exactly TSingleEntry*; the AddNode case spells that type out for
// this reason.
struct Refusal {
  const char* operation;
  TSingleEntry* (*call)(TSingleEntry& leaf);
  const char* message;
};

// GoogleTest finds this overload by argument lookup and prints the operation's name instead of the
// struct's raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.operation;
}

class OopLeafRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(OopLeafRefusal, RaisesExceptionAndCreatesNothing) {
  TSingleEntry leaf("a");
  // Counted once the leaf exists, so its own blocks are on both sides of the comparison. The
  // second count comes after the catch block, when the exception has been destroyed too.
  const long live = allocation::Live();
  try {
    GetParam().call(leaf);
    FAIL() << GetParam().operation << " on a leaf returned";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), String(GetParam().message));
  }
  EXPECT_EQ(allocation::Live(), live);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, OopLeafRefusal,
    testing::Values(Refusal{"AddEntry", [](TSingleEntry& leaf) { return leaf.AddEntry("x"); },
                            "TSingleEntry.AddEntry: not implemented"},
                    Refusal{"AddNode", [](TSingleEntry& leaf) -> TSingleEntry* { return leaf.AddNode("x"); },
                            "TSingleEntry.AddNode: not implemented"}),
    [](const testing::TestParamInfo<Refusal>& test) { return std::string(test.param.operation); });

TEST(OopEntries, FirstAndNextWalkChildrenAndStopAtTheEnds) {
  const Tree tree = Sample();
  TListEntry& root = *tree;
  const TSingleEntry* abc = Child(root, 0);
  const auto* sub = static_cast<const TListEntry*>(Child(*static_cast<const TListEntry*>(abc), 2));
  const TSingleEntry* last = Child(root, root.FList->Count() - 1);
  const TSingleEntry* leaf = Child(root, 1);
  const TSingleEntry* emptyList = Child(*static_cast<const TListEntry*>(abc), 3);
  // Belongs to no list. Next must give null for whatever is not a direct child: this entry, a
  // grandchild, null or the list itself.
  const TSingleEntry stranger("a");

  EXPECT_EQ(root.First(), abc);
  EXPECT_EQ(root.Next(abc), Child(root, 1));
  EXPECT_EQ(root.Next(Child(root, 1)), Child(root, 2));
  EXPECT_EQ(root.Next(last), nullptr) << "after the last child";
  EXPECT_EQ(root.Next(Child(*sub, 0)), nullptr) << "a grandchild is not in this list";
  EXPECT_EQ(root.Next(&stranger), nullptr);
  EXPECT_EQ(root.Next(nullptr), nullptr);
  EXPECT_EQ(root.Next(&root), nullptr);
  EXPECT_EQ(emptyList->First(), nullptr);
  EXPECT_EQ(emptyList->Next(abc), nullptr);
  // Unlike AddEntry and AddNode, which raise on a leaf, the walk simply finds nothing there.
  EXPECT_EQ(leaf->First(), nullptr);
  EXPECT_EQ(leaf->Next(nullptr), nullptr);
  EXPECT_EQ(leaf->Next(abc), nullptr);
}

struct FindCase {
  const char* name;
  const char* path;  // "" when nothing is found
};

void PrintTo(const FindCase& search, std::ostream* out) {
  *out << '"' << search.name << '"';
}

class OopFind : public testing::TestWithParam<FindCase> {};

// Pre-order from the entry searched: its own name first, then each child's whole sub-tree in list order.
TEST_P(OopFind, FirstMatchInPreOrder) {
  const Tree tree = Sample();
  const TSingleEntry* found = tree->Find(GetParam().name);
  const std::string path = GetParam().path;
  if (path.empty()) {
    EXPECT_EQ(found, nullptr);
    return;
  }
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->FName, String(GetParam().name));
  // The name alone would not tell duplicates apart. The sample has both C:\abc\sub and C:\sub; abc
  // is child 0 and the other sub child 3, so a search from the root must end at C:\abc\sub.
  EXPECT_EQ(std::string(found->EntryPath().View()), path);
}

// The cases with an empty path pin exact, case-sensitive matching: "X" misses although x exists,
// and neither the shorter "ab" nor the longer "abcd" matches abc.
INSTANTIATE_TEST_SUITE_P(SampleTree, OopFind,
                         testing::Values(FindCase{"C:", "C:"}, FindCase{"a", "C:\\abc\\a"},
                                         FindCase{"sub", "C:\\abc\\sub"}, FindCase{"x", "C:\\abc\\sub\\x"},
                                         FindCase{"e", "C:\\abc\\e"}, FindCase{"q", "C:\\p\\k\\r\\q"},
                                         FindCase{"y", "C:\\m\\n\\y"}, FindCase{"abc", "C:\\abc"},
                                         FindCase{"z", "C:\\z"}, FindCase{"X", ""}, FindCase{"A", ""},
                                         FindCase{"ab", ""}, FindCase{"abcd", ""}, FindCase{"", ""}));

// The search starts with the entry itself and never leaves its sub-tree: "a" gives C:\sub\a,
// though C:\abc\a comes first from the root, and "x" gives null, though C:\abc\sub\x exists.
TEST(OopEntries, FindFromASubListSearchesOnlyItsSubTree) {
  const Tree tree = Sample();
  TSingleEntry* sub = Child(*tree, 3);
  ASSERT_EQ(sub->FName, String("sub"));
  EXPECT_EQ(sub->Find("sub"), sub);
  EXPECT_EQ(std::string(sub->Find("a")->EntryPath().View()), "C:\\sub\\a");
  EXPECT_EQ(sub->Find("x"), nullptr);
}

}  // namespace
