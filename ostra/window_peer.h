// For the tests and the microbenchmarks: reaches the tree and the tree operations of a TVTForm, which
// the window keeps to itself but for this friend.
#pragma once

#include "ostra/window.h"

class TVTFormPeer {
 public:
  explicit TVTFormPeer(TVTForm& form) noexcept : form_(form) {}

  TListEntry*& Root() noexcept { return form_.FRoot; }
  int& Remaining() noexcept { return form_.FRemaining; }

  void ResetRoot() { form_.ResetRoot(); }
  void FillTree(int count) { form_.FillTree(count); }
  void ListTree(TListedEntry* entry, int level) { form_.ListTree(entry, level); }
  String FindPath(TListEntry* root, const String& name) { return form_.FindPath(root, name); }

 private:
  TVTForm& form_;
};
