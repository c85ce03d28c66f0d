// The entry classes on hand-built trees: texts, pre-order search, paths, indexed reading, the leaf's
// refusal, the order of the virtual operations and the release of a whole tree.
#include "kestle/entries.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/exceptions.h"
#include "kestle/dialog_peer.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/dialog_session.h"

namespace {

std::string Text(const framework::String& text) {
  return std::string(text.View());
}

// C: holding the leaf ab and the list cd, which holds the leaf ef: the tree of the four-line listing.
struct SmallTree {
  SmallTree() : root(new CListEntry("C:")) {
    ab = root->AddEntry("ab");
    cd = root->AddNode("cd");
    ef = cd->AddEntry("ef");
  }
  std::unique_ptr<CListEntry> root;
  CSingleEntry* ab;
  CListEntry* cd;
  CSingleEntry* ef;
};

TEST(KestleEntries, ListingOfAHandBuiltTreeIsFourLinesInPreOrder) {
  support::DialogSession session;
  CVantrelDlgPeer peer(session.Dialog());
  SmallTree tree;
  peer.ListTree(tree.root.get(), 1);
  EXPECT_EQ(session.ListLines(), (std::vector<std::string>{"C: (LIST)", "  ab", "  cd (LIST)", "    ef"}));
}

TEST(KestleEntries, TextsOfLeafAndList) {
  SmallTree tree;
  EXPECT_EQ(Text(tree.ab->GetText()), "ab");
  EXPECT_EQ(Text(tree.cd->GetText()), "cd (LIST)");
  // A leaf's text is its name, shared.
  const framework::String text = tree.ab->GetText();
  EXPECT_EQ(text.c_str(), tree.ab->m_strName.c_str());
}

TEST(KestleEntries, ParentsAndPaths) {
  SmallTree tree;
  EXPECT_EQ(tree.root->m_pParent, nullptr);
  EXPECT_EQ(tree.ab->m_pParent, tree.root.get());
  EXPECT_EQ(tree.ef->m_pParent, tree.cd);
  EXPECT_EQ(Text(tree.root->EntryPath()), "C:");
  EXPECT_EQ(Text(tree.ab->EntryPath()), "C:\\ab");
  EXPECT_EQ(Text(tree.ef->EntryPath()), "C:\\cd\\ef");
}

struct SearchCase {
  const char* name;
  const char* path;
};

// C: [ dup, x (LIST) [ dup, y (LIST) [ x ] ], dup (LIST) [ z ], z ]
TEST(KestleEntries, FindPathSearchesInPreOrder) {
  support::DialogSession session;
  CVantrelDlgPeer peer(session.Dialog());
  std::unique_ptr<CListEntry> root(new CListEntry("C:"));
  root->AddEntry("dup");
  CListEntry* x = root->AddNode("x");
  x->AddEntry("dup");
  x->AddNode("y")->AddEntry("x");
  root->AddNode("dup")->AddEntry("z");
  root->AddEntry("z");
  const SearchCase cases[] = {
      {"C:", "C:"},
      {"dup", "C:\\dup"},   // the earlier sibling before the later list of that name
      {"x", "C:\\x"},       // a list before its own children
      {"y", "C:\\x\\y"},    // an earlier child's whole subtree before a later child
      {"z", "C:\\dup\\z"},  // inside a sub-list before a later sibling of the list
      {"X", ""},            // names are compared case-sensitively
      {"", ""},             // no entry has an empty name
      {"du", ""},           // nor part of one
      {"dupe", ""},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(Text(peer.FindPath(root.get(), c.name)), c.path) << c.name;
  }
}

TEST(KestleEntries, FindTakesTheListsOwnNameNotItsText) {
  SmallTree tree;
  EXPECT_EQ(tree.root->Find("cd"), tree.cd);
  EXPECT_EQ(tree.root->Find("cd (LIST)"), nullptr);
  EXPECT_EQ(tree.ab->Find("ab"), tree.ab);
  EXPECT_EQ(tree.ab->Find("ef"), nullptr);
}

TEST(KestleEntries, GetEntryReadsChildrenByIndexAndNothingOutside) {
  SmallTree tree;
  struct Case {
    CSingleEntry* entry;
    int index;
    CSingleEntry* expected;
  };
  const Case cases[] = {{tree.root.get(), 0, tree.ab},
                        {tree.root.get(), 1, tree.cd},
                        {tree.root.get(), 2, nullptr},
                        {tree.root.get(), -1, nullptr},
                        {tree.root.get(), -2147483647 - 1, nullptr},
                        {tree.cd, 0, tree.ef},
                        {tree.cd, 1, nullptr},
                        {tree.ab, 0, nullptr},
                        {tree.ab, -1, nullptr}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.entry->GetEntry(c.index), c.expected) << Text(c.entry->m_strName) << " " << c.index;
  }
}

// Both operations of a leaf show the message and abandon the command; the leaf gains nothing.
TEST(KestleEntries, LeafRefusesChildrenWithAMessageAndASilentAbort) {
  support::DialogSession session("dismiss\ndismiss\n");
  SmallTree tree;
  EXPECT_THROW(tree.ab->AddEntry("new"), framework::SilentAbort);
  EXPECT_THROW(tree.ab->AddNode("new"), framework::SilentAbort);
  EXPECT_EQ(tree.ab->GetEntry(0), nullptr);
  EXPECT_EQ(tree.root->m_Entries.GetSize(), 2);
  const std::vector<nlohmann::json> messages = session.Events("message");
  ASSERT_EQ(messages.size(), 2u);
  for (const nlohmann::json& message : messages) {
    EXPECT_EQ(message.at("text"), "CSingleEntry: AddEntry/AddNode not implemented.");
    EXPECT_EQ(message.at("kind"), "information");
  }
}

// In the Itanium ABI a pointer to a virtual member holds 1 + its slot's offset in the table. The root's
// five come first; the destructor takes two slots (complete and deleting).
std::ptrdiff_t Slot(auto member) {
  static_assert(sizeof(member) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t words[2];
  std::memcpy(words, &member, sizeof(member));
  return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

TEST(KestleEntries, VirtualOperationsFollowTheRootObjectsFiveInOrder) {
  EXPECT_EQ(Slot(&framework::RootObject::GetRuntimeClass), 0);
  EXPECT_EQ(Slot(&framework::RootObject::Serialize), 3);
  EXPECT_EQ(Slot(&framework::RootObject::AssertValid), 4);
  EXPECT_EQ(Slot(&framework::RootObject::Dump), 5);
  EXPECT_EQ(Slot(&CSingleEntry::GetText), 6);
  EXPECT_EQ(Slot(&CSingleEntry::Find), 7);
  EXPECT_EQ(Slot(&CSingleEntry::AddEntry), 8);
  EXPECT_EQ(Slot(&CSingleEntry::AddNode), 9);
  EXPECT_EQ(Slot(&CSingleEntry::GetEntry), 10);
  EXPECT_EQ(Slot(&CListEntry::GetEntry), 10);
  // The entries keep the root's own answers to the other four.
  SmallTree tree;
  EXPECT_EQ(tree.cd->GetRuntimeClass(), &framework::RootObject::runtimeClass);
}

TEST(KestleEntries, DestroyingTheRootReleasesEveryEntryAndName) {
  const long before = allocation::Live();
  {
    std::unique_ptr<CListEntry> root(new CListEntry("C:"));
    for (const char* name : {"a", "bb", "ccc"}) {
      CListEntry* level2 = root->AddNode(name);
      level2->AddEntry("leaf");
      CListEntry* level3 = level2->AddNode("deeper");
      for (int i = 0; i < 10; ++i) {
        level3->AddEntry(framework::String("n") + static_cast<char>('a' + i));
      }
      level3->AddNode("empty");
    }
    EXPECT_GT(allocation::Live(), before + 40);
  }
  EXPECT_EQ(allocation::Live(), before);
}

// An array that cannot grow leaves the entry it was to take released, and the list as it was.
TEST(KestleEntries, AddEntryThatCannotAppendLeaksNothing) {
  std::unique_ptr<CListEntry> root(new CListEntry("C:"));
  for (int i = 0; i < 4; ++i) {
    root->AddEntry("x");
  }
  const framework::String name("y");
  const long before = allocation::Live();
  {
    // The entry is the first allocation, the array's growth the second.
    allocation::FailNth failure(2);
    EXPECT_THROW(root->AddEntry(name), framework::OutOfMemory);
    EXPECT_TRUE(failure.Failed());
  }
  EXPECT_EQ(allocation::Live(), before);
  EXPECT_EQ(root->m_Entries.GetSize(), 4);
}

}  // namespace
