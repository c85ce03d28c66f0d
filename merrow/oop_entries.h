// The entries of the object design: a named leaf and a named list that owns its children. Every walk of
// the tree goes through the five virtual operations, so a caller never asks which kind it holds. The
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
  explicit BSingleEntry(String name);
  BSingleEntry(String name, BListEntry* parent);
  BSingleEntry(const BSingleEntry&) = delete;
  BSingleEntry& operator=(const BSingleEntry&) = delete;
  // Entries are made with new, from the component library's memory manager as its own objects are;
  // sized, since the manager is told the size of what it takes back.
  static void* operator new(std::size_t size) { return components::memory::Allocate(size); }
  static void operator delete(void* storage, std::size_t size) noexcept {
    components::memory::Release(storage, size);
  }

  // "name", or "name (LIST)" for a list.
  virtual String GetText();
  // The first entry named `name` in pre-order from this one, this one included; none if there is none.
  virtual BSingleEntry* Find(String name);
  // A leaf takes no children: both add nothing and give none.
  virtual BSingleEntry* AddEntry(String name);
  virtual BListEntry* AddNode(String name);
  // The child at `index`, or none outside the children (a leaf has none).
  virtual BSingleEntry* GetEntry(int index);
  // Declared after the operations, so that it takes the slot after them; a list frees its children
  // through it, each by the destructor of its own kind.
  virtual ~BSingleEntry();

  // The bare name, never the display text.
  String GetName();
  // The names from the root down, joined by "\".
  String EntryPath();

  String Name;
  // The list that holds this entry, not owned; none for the root.
  BListEntry* Parent;
};

class BListEntry : public BSingleEntry {
 public:
  explicit BListEntry(String name);
  BListEntry(String name, BListEntry* parent);

  String GetText() override;
  BSingleEntry* Find(String name) override;
  BSingleEntry* AddEntry(String name) override;
  BListEntry* AddNode(String name) override;
  BSingleEntry* GetEntry(int index) override;
  // Frees each child, first to last, each with its whole sub-tree, then the child list.
  ~BListEntry() override;

  // The children in the order added; owned, as is every entry in it.
  TList* List;
};
