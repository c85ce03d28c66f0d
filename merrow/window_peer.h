// For the tests and the microbenchmarks: reaches the tree and the tree operations of a TForm1, which the
// window keeps to itself but for this friend.
#pragma once

#include <utility>

#include "merrow/window.h"

class TForm1Peer {
 public:
  explicit TForm1Peer(TForm1& form) noexcept : form_(form) {}

  BListEntry*& Root() noexcept { return form_.Root; }
  int& Remaining() noexcept { return form_.Remaining; }

  void ResetRoot() { form_.ResetRoot(); }
  void FillTree(int count) { form_.FillTree(count); }
  void GrowLevel(BListEntry* list, int level) { form_.GrowLevel(list, level); }
  void ListTree(BListedEntry* entry, int level) { form_.ListTree(entry, level); }
  String FindPath(BListEntry* list, String name) { return form_.FindPath(list, std::move(name)); }
  void AddLine(String text) { form_.AddLine(std::move(text)); }

 private:
  TForm1& form_;
};
