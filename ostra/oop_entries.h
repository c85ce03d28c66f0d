// The entries of the object design: a named leaf and a named list that owns its children. Every walk
// of the tree goes through the six virtual operations, so a caller never asks which kind it holds.
#pragma once

#include "components/list.h"
#include "components/object.h"
#include "components/text.h"

class TListEntry;

class TSingleEntry : public TObject {
 public:
  // Inline, with TListEntry's, so that AddEntry and AddNode build the entry in place.
  explicit TSingleEntry(const String& name) : FName(name) {}

  // "name", or "name (LIST)" for a list.
  virtual String GetText() const;
  // The first entry named `name` in pre-order from this one, this one included; none if there is none.
  virtual TSingleEntry* Find(const String& name);
  // A leaf takes no children: both raise Exception.
  virtual TSingleEntry* AddEntry(const String& name);
  virtual TListEntry* AddNode(const String& name);
  // A leaf has no children: none.
  virtual TSingleEntry* First() const;
  virtual TSingleEntry* Next(const TSingleEntry* child) const;

  // The names from the root down, joined by "\".
  String EntryPath() const;

  String FName;
  // The list that holds this entry, not owned; none for the root.
  TListEntry* FParent = nullptr;
};

class TListEntry : public TSingleEntry {
 public:
  explicit TListEntry(const String& name) : TSingleEntry(name), FList(new TList) {}
  // Frees each child, first to last, each with its whole sub-tree, then the child list.
  ~TListEntry() override;

  String GetText() const override;
  TSingleEntry* Find(const String& name) override;
  TSingleEntry* AddEntry(const String& name) override;
  TListEntry* AddNode(const String& name) override;
  TSingleEntry* First() const override;
  // Looks `child` up from the front on every call; none for the last child or a stranger.
  TSingleEntry* Next(const TSingleEntry* child) const override;

  // The children in the order added; owned, as is every entry in it.
  TList* FList;
};
