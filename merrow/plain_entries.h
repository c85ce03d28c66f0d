// The entries of the plain design: records that the window's own procedures walk, telling a list from a
// leaf by IsList alone. A leaf has no virtual operation at all; only a list's destructor is virtual. The
// entries are plain C++ objects, made with new; they, their names and their child lists come from the
// component library's memory manager.
#pragma once

#include <cstddef>

#include "components/list.h"
#include "components/memory_manager.h"
#include "components/text.h"

class BListEntry;

class BSingleEntry {
 public:
  BSingleEntry() noexcept : IsList(false), Parent(nullptr) {}
  BSingleEntry(const BSingleEntry&) = delete;
  BSingleEntry& operator=(const BSingleEntry&) = delete;
  // Entries are made with new, from the component library's memory manager as its own objects are;
  // sized, since the manager is told the size of what it takes back.
  static void* operator new(std::size_t size) { return components::memory::Allocate(size); }
  static void operator delete(void* storage, std::size_t size) noexcept {
    components::memory::Release(storage, size);
  }

  bool GetIsList() const noexcept { return IsList; }
  // The names from the root down, joined by "\".
  String EntryPath();

  bool IsList;
  String Name;
  // The list that holds this entry, not owned; none for the root.
  BListEntry* Parent;
};

class BListEntry : public BSingleEntry {
 public:
  // Marks the entry as a list and gives it an empty child list; the name is set by whoever made it.
  BListEntry();
  // Frees each child, first to last, each with its whole sub-tree, then the child list.
  virtual ~BListEntry();

  // The children, leaves and lists mixed, in the order added; owned, as is every entry in it.
  TList* List;
};

// Destroys `entry` by the destructor of its own kind, which its IsList tells, and frees it; nothing for
// none.
inline void DestroyEntry(BSingleEntry* entry) noexcept {
  if (entry != nullptr && entry->GetIsList()) {
    delete static_cast<BListEntry*>(entry);
  } else {
    delete entry;
  }
}
