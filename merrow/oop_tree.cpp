// The tree operations of the merrow-oop window: every step goes through the entries' virtual operations.
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <utility>

#include "merrow/window.h"

using namespace std::string_view_literals;

void TForm1::ResetRoot() {
  delete std::exchange(Root, nullptr);
}

void TForm1::FillTree(int count) {
  if (Root == nullptr) {
    Root = new BListEntry("C:");
  }
  Remaining = count;
  srand(time(nullptr));
  while (Remaining > 0) {
    GrowLevel(Root, 1);
  }
}

void TForm1::GrowLevel(BListEntry* list, int level) {
  const int children = rand() % 25 + 1;
  for (int i = 0; i < children; ++i) {
    --Remaining;
    const int length = rand() % 8 + 1;
    String name;
    for (int j = 0; j < length; ++j) {
      name += static_cast<char>('a' + rand() % 26);
    }
    if (rand() % (level * 10) > 0) {
      list->AddEntry(std::move(name));
    } else {
      GrowLevel(list->AddNode(std::move(name)), level + 1);
    }
    // Only the child that spends the last unit stops the level: once a sub-list has taken Remaining
    // below 0, every level goes on to make all of its children.
    if (Remaining == 0) {
      return;
    }
  }
}

void TForm1::ListTree(BSingleEntry* entry, int level) {
  String indent;
  for (int i = 1; i < level; ++i) {
    indent += "  "sv;
  }
  AddLine(indent + entry->GetText());
  for (int index = 0;; ++index) {
    BSingleEntry* const child = entry->GetEntry(index);
    if (child == nullptr) {
      return;
    }
    ListTree(child, level + 1);
  }
}

String TForm1::FindPath(BListEntry* list, String name) {
  BSingleEntry* const found = list->Find(std::move(name));
  return found == nullptr ? String() : found->EntryPath();
}
