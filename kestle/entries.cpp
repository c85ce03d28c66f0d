/*
 * Builds and searches a tree in which a leaf holds only a name and a list also holds children.
 * Find descends from a list into its children, while EntryPath climbs the parent links that
 * AddEntry and AddNode set on creation. Deleting a list deletes its whole subtree.
 */
#include "kestle/entries.h"

#include <memory>

#include "framework/exceptions.h"
#include "framework/message_box.h"

CSingleEntry::~CSingleEntry() = default;

framework::String CSingleEntry::GetText() {
  return m_strName;
}

CSingleEntry* CSingleEntry::Find(framework::String name) {
  return m_strName == name ? this : nullptr;
}

CSingleEntry* CSingleEntry::AddEntry(framework::String) {
  framework::ApplicationMessageBox("CSingleEntry: AddEntry/AddNode not implemented.", framework::MB_OK, 0);
  throw framework::SilentAbort();
}

CListEntry* CSingleEntry::AddNode(framework::String name) {
  // A leaf's AddEntry never returns.
  return static_cast<CListEntry*>(AddEntry(name));
}

CSingleEntry* CSingleEntry::GetEntry(int) {
  return nullptr;
}

// Recurses up to the entry without a parent and appends names on the way back: leaf "ab" in list
// "xy" under root "C:" gives "C:\xy\ab".
framework::String CSingleEntry::EntryPath() {
  if (m_pParent == nullptr) {
    return m_strName;
  }
  return m_pParent->EntryPath() + "\\" + m_strName;
}

CListEntry::~CListEntry() {
  for (int index = 0; index < m_Entries.GetSize(); ++index) {
    delete m_Entries.GetAt(index);
  }
}

framework::String CListEntry::GetText() {
  return m_strName + " (LIST)";
}

CSingleEntry* CListEntry::Find(framework::String name) {
  // The qualified call compares this list's own name only; an unqualified one would dispatch back
  // here and recurse without end.
  if (CSingleEntry* const self = CSingleEntry::Find(name)) {
    return self;
  }
  const int count = m_Entries.GetSize();
  for (int index = 0; index < count; ++index) {
    if (CSingleEntry* const found = static_cast<CSingleEntry*>(m_Entries.GetAt(index))->Find(name)) {
      return found;
    }
  }
  return nullptr;
}

CSingleEntry* CListEntry::AddEntry(framework::String name) {
  // Held until the array has taken it, so that an array that cannot grow leaks nothing.
  std::unique_ptr<CSingleEntry> entry(new CSingleEntry(name, this));
  m_Entries.Add(entry.get());
  return entry.release();
}

CListEntry* CListEntry::AddNode(framework::String name) {
  std::unique_ptr<CListEntry> entry(new CListEntry(name, this));
  m_Entries.Add(entry.get());
  return entry.release();
}

CSingleEntry* CListEntry::GetEntry(int index) {
  // With three children, index 3 yields null, which is how ListTree knows to stop.
  if (index >= 0 && index < m_Entries.GetSize()) {
    return static_cast<CSingleEntry*>(m_Entries.GetAt(index));
  }
  return nullptr;
}
