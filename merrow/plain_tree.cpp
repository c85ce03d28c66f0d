// The tree procedures of the merrow-plain window: they read IsList, Name and List directly and make no
// virtual call on an entry.
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>
#include <utility>

#include "merrow/window.h"

using namespace std::string_view_literals;

namespace {

BSingleEntry* ChildAt(const BListEntry* list, int index) {
  return static_cast<BSingleEntry*>(list->List->Get(index));
}

// Holds an entry that no list owns yet.
struct EntryDeleter {
  void operator()(BSingleEntry* entry) const noexcept { DestroyEntry(entry); }
};
using PendingEntry = std::unique_ptr<BSingleEntry, EntryDeleter>;

}  // namespace

void TForm1::ResetRoot() {
  // Root is none while the fresh one is made, so that a failed allocation leaves nothing freed behind.
  delete std::exchange(Root, nullptr);
  Root = new BListEntry;
  Root->Name = "C:";
}

void TForm1::FillTree(int count) {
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
      name += static_cast<char>(rand() % 26 + 97);
    }
    // A child joins `list` only once it is complete; until then it is held here, so that an exception
    // while a sub-list grows frees the part grown so far.
    PendingEntry child;
    if (rand() % (level * 10) > 0) {
      child.reset(new BSingleEntry);
    } else {
      auto* const sublist = new BListEntry;
      child.reset(sublist);
      GrowLevel(sublist, level + 1);
    }
    child->Name = std::move(name);
    list->List->Add(child.get());
    child.release()->Parent = list;
    if (Remaining <= 0) {
      return;
    }
  }
}

void TForm1::ListTree(BListEntry* list, int level) {
  String indent;
  for (int i = 1; i < level; ++i) {
    indent += "  "sv;
  }
  String line = indent + list->Name;
  line += " ###"sv;
  AddLine(line);
  // The leaves of this list stand one step deeper than its own line.
  indent += "  "sv;
  // The count is read anew before each child.
  for (int i = 0; i < list->List->Count(); ++i) {
    BSingleEntry* const child = ChildAt(list, i);
    if (child->GetIsList()) {
      ListTree(static_cast<BListEntry*>(child), level + 1);
    } else {
      AddLine(indent + child->Name);
    }
  }
}

BSingleEntry* TForm1::FindEntry(BListEntry* list, String name) {
  const int count = list->List->Count();
  // Every direct child is compared before any sub-list is entered.
  for (int i = 0; i < count; ++i) {
    BSingleEntry* const child = ChildAt(list, i);
    if (child->Name == name) {
      return child;
    }
  }
  for (int i = 0; i < count; ++i) {
    BSingleEntry* const child = ChildAt(list, i);
    if (child->GetIsList()) {
      if (BSingleEntry* const found = FindEntry(static_cast<BListEntry*>(child), name)) {
        return found;
      }
    }
  }
  return nullptr;
}

String TForm1::FindPath(BListEntry* list, String name) {
  BSingleEntry* const found = FindEntry(list, std::move(name));
  return found == nullptr ? String() : found->EntryPath();
}
