// The entries of the plain design: records that the window's own procedures walk, telling a list from a
// leaf by FIsList alone. They have no operations beyond creation and destruction.
#pragma once

#include "components/list.h"
#include "components/object.h"
#include "components/text.h"

// A leaf is made by plain creation: TObject's allocation zero-fills it, so FIsList starts false and
// FName empty without a constructor of its own.
class TSingleEntry : public TObject {
 public:
  bool FIsList;
  String FName;
};

class TListEntry : public TSingleEntry {
 public:
  // Marks the entry as a list and gives it an empty child list; the name is set by whoever made it.
  TListEntry();
  // Frees each child, first to last, each with its whole sub-tree, then the child list.
  ~TListEntry() override;

  // The children, leaves and lists mixed, in the order added; owned, as is every entry in it.
  TList* FList;
};
