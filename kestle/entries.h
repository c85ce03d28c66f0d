// The entries of the tree: a named leaf, and a named list of child entries derived from it. Every walk of
// the tree goes through their virtual operations, which follow the root object's five in this order:
// GetText, Find, AddEntry, AddNode, GetEntry.
#pragma once

#include "framework/pointer_array.h"
#include "framework/root_object.h"
#include "framework/string.h"

class CListEntry;

class CSingleEntry : public framework::RootObject {
 public:
  explicit CSingleEntry(const framework::String& name) noexcept : m_strName(name), m_pParent(nullptr) {}
  CSingleEntry(const framework::String& name, CListEntry* parent) noexcept
      : m_strName(name), m_pParent(parent) {}
  ~CSingleEntry() override;

  // The display text: the name.
  virtual framework::String GetText();
  // This entry when it bears the name, else none.
  virtual CSingleEntry* Find(framework::String name);
  // A leaf takes no children: shows a message box saying so and abandons the command (SilentAbort).
  virtual CSingleEntry* AddEntry(framework::String name);
  virtual CListEntry* AddNode(framework::String name);
  // A leaf has no children: none for every index.
  virtual CSingleEntry* GetEntry(int index);

  // The names from the root down to this entry, joined by backslashes.
  framework::String EntryPath();

  framework::String m_strName;
  CListEntry* m_pParent;  // not owning; none for the root
};

class CListEntry : public CSingleEntry {
 public:
  explicit CListEntry(const framework::String& name) noexcept : CSingleEntry(name) {}
  CListEntry(const framework::String& name, CListEntry* parent) noexcept : CSingleEntry(name, parent) {}
  // Destroys every child, in index order, then the child array, then the name.
  ~CListEntry() override;

  // The name followed by " (LIST)".
  framework::String GetText() override;
  // Pre-order: this list's own name first, then each child's whole subtree in index order.
  CSingleEntry* Find(framework::String name) override;
  // Appends a new leaf or list child named `name`, and returns it.
  CSingleEntry* AddEntry(framework::String name) override;
  CListEntry* AddNode(framework::String name) override;
  // The child at `index`, or none outside 0 to count - 1.
  CSingleEntry* GetEntry(int index) override;

  framework::PointerArray m_Entries;  // owns its children
};
