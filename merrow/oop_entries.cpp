/*
 * Implements a tree whose leaves and lists answer the same virtual calls, so that callers need no
 * test of the kind. A list creates its children with itself as parent and owns them through its
 * child list. Find goes down through those lists, and EntryPath goes back up through the parents.
 */
#include "merrow/oop_entries.h"

#include <memory>
#include <string_view>
#include <utility>

using namespace std::string_view_literals;

BSingleEntry::BSingleEntry(String name) : Name(std::move(name)), Parent(nullptr) {}

BSingleEntry::BSingleEntry(String name, BListEntry* parent) : Name(std::move(name)), Parent(parent) {}

BSingleEntry::~BSingleEntry() = default;

String BSingleEntry::GetText() {
  return Name;
}

BSingleEntry* BSingleEntry::Find(String name) {
  return Name == name ? this : nullptr;
}

BSingleEntry* BSingleEntry::AddEntry(String) {
  return nullptr;
}

BListEntry* BSingleEntry::AddNode(String name) {
  // The downcast is sound only because a leaf's AddEntry returns null, which stays null; a
  // subclass whose AddEntry makes leaves must override AddNode too, as BListEntry does.
  return static_cast<BListEntry*>(AddEntry(std::move(name)));
}

BSingleEntry* BSingleEntry::GetEntry(int) {
  return nullptr;
}

String BSingleEntry::GetName() {
  return Name;
}

String BSingleEntry::EntryPath() {
  if (Parent == nullptr) {
    return Name;
  }
  String path = Parent->EntryPath();
  path += '\\';
  path += Name;
  return path;
}

BListEntry::BListEntry(String name) : BSingleEntry(std::move(name)), List(new TList) {}

BListEntry::BListEntry(String name, BListEntry* parent)
    : BSingleEntry(std::move(name), parent), List(new TList) {}

BListEntry::~BListEntry() {
  // The count can be read once, since a child's destructor never touches its parent's list.
  for (int i = 0, count = List->Count(); i < count; ++i) {
    delete static_cast<BSingleEntry*>(List->Get(i));
  }
  Free(List);
}

String BListEntry::GetText() {
  String text = Name;
  text += " (LIST)"sv;
  return text;
}

BSingleEntry* BListEntry::Find(String name) {
  if (Name == name) {
    return this;
  }
  for (int i = 0, count = List->Count(); i < count; ++i) {
    // The name is passed as a copy, not moved, because the next child still needs it.
    if (BSingleEntry* found = static_cast<BSingleEntry*>(List->Get(i))->Find(name)) {
      return found;
    }
  }
  return nullptr;
}

// The new entry is held here until the list has taken it: when the list cannot grow, it goes again.
BSingleEntry* BListEntry::AddEntry(String name) {
  auto entry = std::make_unique<BSingleEntry>(std::move(name), this);
  // Ownership passes to the list only at the release below, after Add has succeeded.
  List->Add(entry.get());
  return entry.release();
}

BListEntry* BListEntry::AddNode(String name) {
  auto node = std::make_unique<BListEntry>(std::move(name), this);
  List->Add(node.get());
  return node.release();
}

BSingleEntry* BListEntry::GetEntry(int index) {
  if (index < 0 || index >= List->Count()) {
    return nullptr;
  }
  return static_cast<BSingleEntry*>(List->Get(index));
}
