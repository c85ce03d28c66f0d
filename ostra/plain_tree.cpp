// The tree procedures of the ostra-plain window: they read FIsList, FName and FList directly and make
// no virtual call on an entry.
#include <string_view>
#include <utility>

#include "components/random.h"
#include "ostra/owned.h"
#include "ostra/window.h"

using namespace std::string_view_literals;

namespace {

TSingleEntry* ChildAt(const TListEntry* list, int index) {
  return static_cast<TSingleEntry*>(list->FList->Get(index));
}

}  // namespace

void TVTForm::ResetRoot() {
  Free(std::exchange(FRoot, nullptr));
  FRoot = new TListEntry;
  FRoot->FName = "C:";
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
    // A child counts before anything is made for it.
    --FRemaining;
    const int length = Random(8) + 1;
    String name;
    for (int j = 0; j < length; ++j) {
      name += static_cast<char>(Random(26) + 97);
    }
    // A child is linked into `list` only once it is complete; until then it is held here, so that an
    // exception during a sub-list's growth does not lose it.
    Owned<TSingleEntry> child;
    if (Random(10 * level) >= 1) {
      child.reset(new TSingleEntry);
    } else {
      auto* sublist = new TListEntry;
      child.reset(sublist);
      GrowLevel(sublist, level + 1);
    }
    child->FName = std::move(name);
    list->FList->Add(child.get());
    child.release();
    if (FRemaining <= 0) {
      return;
    }
  }
}

void TVTForm::ListTree(TListEntry* list, int level) {
  String indent;
  for (int i = 1; i < level; ++i) {
    indent += "  "sv;
  }
  String line = indent + list->FName;
  line += " ###"sv;
  AddLine(line);
  // The leaves of this list stand one step deeper than its own line.
  indent += "  "sv;
  for (int i = 0, count = list->FList->Count(); i < count; ++i) {
    TSingleEntry* child = ChildAt(list, i);
    if (child->FIsList) {
      ListTree(static_cast<TListEntry*>(child), level + 1);
    } else {
      AddLine(indent + child->FName);
    }
  }
}

String TVTForm::FindPath(TListEntry* list, const String& name) {
  String result;
  const int count = list->FList->Count();
  // Every direct child is compared before any sub-list is entered.
  for (int i = 0; i < count; ++i) {
    const TSingleEntry* child = ChildAt(list, i);
    if (child->FName == name) {
      result = child->FName;
      break;
    }
  }
  if (result.IsEmpty()) {
    for (int i = 0; i < count; ++i) {
      TSingleEntry* child = ChildAt(list, i);
      if (child->FIsList) {
        result = FindPath(static_cast<TListEntry*>(child), name);
        if (!result.IsEmpty()) {
          break;
        }
      }
    }
  }
  if (result.IsEmpty()) {
    return result;
  }
  String path = list->FName;
  path += '\\';
  path += result;
  return path;
}
