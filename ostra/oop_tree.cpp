// The tree operations of the ostra-oop window: every step goes through the entries' virtual operations.
#include <string_view>
#include <utility>

#include "components/random.h"
#include "ostra/window.h"

using namespace std::string_view_literals;

void TVTForm::ResetRoot() {
  // FRoot is null before the old tree is freed, so if the allocation below throws, the destructor
  // does not free that tree a second time.
  Free(std::exchange(FRoot, nullptr));
  FRoot = new TListEntry("C:");
}

void TVTForm::FillTree(int count) {
  FRemaining = count;
  while (FRemaining > 0) {
    GrowLevel(FRoot, 1);
  }
}

void TVTForm::GrowLevel(TListEntry* list, int level) {
  const int children = Random(25) + 1;
  for (int i = 0; i < children; ++i) {
    const int length = Random(8) + 1;
    String name;
    for (int j = 0; j < length; ++j) {
      name += static_cast<char>(Random(26) + 97);
    }
    // Only a draw of 0 makes a list: one chance in 10 at level 1, one in 20 at level 2, so lists
    // grow rarer with depth.
    if (Random(10 * level) >= 1) {
      list->AddEntry(name);
    } else {
      GrowLevel(list->AddNode(name), level + 1);
    }
    // A child counts only once its whole sub-tree is grown.
    --FRemaining;
    // Each enclosing call repeats this test after its own decrement, so a spent budget unwinds the
    // whole recursion. Every list still open takes off one more, which can leave FRemaining below
    // 0.
    if (FRemaining < 1) {
      return;
    }
  }
}

void TVTForm::ListTree(TSingleEntry* entry, int level) {
  String indent;
  for (int i = 1; i < level; ++i) {
    indent += "  "sv;
  }
  AddLine(indent + entry->GetText());
  for (TSingleEntry* child = entry->First(); child != nullptr; child = entry->Next(child)) {
    ListTree(child, level + 1);
  }
}

String TVTForm::FindPath(TListEntry* root, const String& name) {
  const TSingleEntry* found = root->Find(name);
  return found != nullptr ? found->EntryPath() : String();
}
