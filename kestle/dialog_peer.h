// For the tests and the microbenchmarks: reaches the tree, the tree operations and the handlers of a
// CVantrelDlg, which the dialog keeps to itself but for this friend.
#pragma once

#include "kestle/dialog.h"

class CVantrelDlgPeer {
 public:
  explicit CVantrelDlgPeer(CVantrelDlg& dialog) noexcept : dialog_(dialog) {}

  CListEntry*& Root() noexcept { return dialog_.m_pRoot; }
  int& Remaining() noexcept { return dialog_.m_nRemaining; }
  HICON Icon() const noexcept { return dialog_.m_hIcon; }
  HWND ListBox() const noexcept { return dialog_.m_ListBox.GetSafeHwnd(); }
  HWND CreateTreeButton() const noexcept { return dialog_.m_CreateTreeButton.GetSafeHwnd(); }
  HWND BenchCreateButton() const noexcept { return dialog_.m_BenchCreateButton.GetSafeHwnd(); }

  void ResetRoot() { dialog_.ResetRoot(); }
  void FillTree(int count) { dialog_.FillTree(count); }
  void ListTree(CSingleEntry* entry, int level) { dialog_.ListTree(entry, level); }
  framework::String FindPath(CListEntry* root, const framework::String& name) {
    return dialog_.FindPath(root, name);
  }
  void OnCreateTree() { dialog_.OnCreateTree(); }
  void OnBenchCreate() { dialog_.OnBenchCreate(); }

 private:
  CVantrelDlg& dialog_;
};
