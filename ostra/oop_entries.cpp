/*
 * Implements a tree of named entries where a list owns its children and a leaf refuses to take any
 * by throwing. Children are walked by First and then Next, which locates the previous child again
 * on each call instead of keeping a position. Find searches downwards, and EntryPath follows
 * FParent upwards.
 */
#include "ostra/oop_entries.h"

#include <string_view>

#include "components/exceptions.h"
#include "ostra/owned.h"

using namespace std::string_view_literals;

String TSingleEntry::GetText() const {
  return FName;
}

TSingleEntry* TSingleEntry::Find(const String& name) {
  return FName == name ? this : nullptr;
}

TSingleEntry* TSingleEntry::AddEntry(const String&) {
  throw Exception("TSingleEntry.AddEntry: not implemented");
}

TListEntry* TSingleEntry::AddNode(const String&) {
  throw Exception("TSingleEntry.AddNode: not implemented");
}

TSingleEntry* TSingleEntry::First() const {
  return nullptr;
}

TSingleEntry* TSingleEntry::Next(const TSingleEntry*) const {
  return nullptr;
}

String TSingleEntry::EntryPath() const {
  if (FParent == nullptr) {
    return FName;
  }
  String path = FParent->EntryPath();
  path += '\\';
  path += FName;
  return path;
}

TListEntry::~TListEntry() {
  for (int i = 0, count = FList->Count(); i < count; ++i) {
    // Freeing a child that is itself a list runs this destructor for it, so the whole subtree goes
    // before FList does.
    Free(static_cast<TSingleEntry*>(FList->Get(i)));
  }
  Free(FList);
}

String TListEntry::GetText() const {
  String text = FName;
  text += " (LIST)"sv;
  return text;
}

TSingleEntry* TListEntry::Find(const String& name) {
  // TSingleEntry's own test, written out: the compiler does not inline the qualified call.
  if (FName == name) {
    return this;
  }
  for (int i = 0, count = FList->Count(); i < count; ++i) {
    if (TSingleEntry* found = static_cast<TSingleEntry*>(FList->Get(i))->Find(name)) {
      return found;
    }
  }
  return nullptr;
}

TSingleEntry* TListEntry::AddEntry(const String& name) {
  Owned<TSingleEntry> entry(new TSingleEntry(name));
  FList->Add(entry.get());
  // The parent is set once the list holds the entry, and release then ends the temporary
  // ownership; if Add throws, neither step is reached.
  entry->FParent = this;
  return entry.release();
}

TListEntry* TListEntry::AddNode(const String& name) {
  Owned<TListEntry> node(new TListEntry(name));
  FList->Add(node.get());
  node->FParent = this;
  return node.release();
}

TSingleEntry* TListEntry::First() const {
  return FList->Count() == 0 ? nullptr : static_cast<TSingleEntry*>(FList->Get(0));
}

TSingleEntry* TListEntry::Next(const TSingleEntry* child) const {
  const int index = FList->IndexOf(child);
  // Of three children, the one at index 2 has no successor, as 2 + 1 reaches the count; a negative
  // index ends the walk too.
  if (index < 0 || index + 1 >= FList->Count()) {
    return nullptr;
  }
  return static_cast<TSingleEntry*>(FList->Get(index + 1));
}
