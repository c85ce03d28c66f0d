/*
 * Builds an entry's path through its parents, and creates and frees a list's children.
 */
#include "merrow/plain_entries.h"

String BSingleEntry::EntryPath() {
  if (Parent == nullptr) {
    return Name;
  }
  String path = Parent->EntryPath();
  path += '\\';
  path += Name;
  return path;
}

BListEntry::BListEntry() {
  // DestroyEntry picks the destructor by this flag.
  IsList = true;
  List = new TList;
}

BListEntry::~BListEntry() {
  for (int i = 0, count = List->Count(); i < count; ++i) {
    DestroyEntry(static_cast<BSingleEntry*>(List->Get(i)));
  }
  Free(List);
}
