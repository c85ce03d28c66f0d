/*
 * Builds a list entry, and frees its children before the list holding their pointers.
 */
#include "ostra/plain_entries.h"

TListEntry::TListEntry() {
  FIsList = true;
  FList = new TList;
}

TListEntry::~TListEntry() {
  for (int i = 0, count = FList->Count(); i < count; ++i) {
    Free(static_cast<TSingleEntry*>(FList->Get(i)));
  }
  Free(FList);
}
