// The main dialog: one list box and two buttons on dialog template 102. It owns the tree and performs
// the tree operations on it (tree.cpp); its two buttons run the handlers of bench.cpp.
#pragma once

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/string.h"
#include "kestle/entries.h"
#include "kestle/resources.h"
#include "system/types.h"

class CVantrelDlg : public framework::Dialog {
 public:
  enum { IDD = IDD_VANTREL_DIALOG };

  CVantrelDlg();
  // Destroys any tree still held.
  ~CVantrelDlg() override;

  // Appends `text` as the list box's last line; shows when the list box next paints.
  void AddLine(framework::String text);
  // ms as hours, minutes, seconds and milliseconds: "%.2d:%.2d:%.2d.%.3d"; hours are not wrapped.
  static framework::String FormatMillis(DWORD ms);

 protected:
  void DoDataExchange(framework::DataExchange* exchange) override;
  bool OnInitDialog() override;
  const framework::MessageMap* GetMessageMap() const override;

  // Minimised: the icon, centred on the erased client area; else the default painting.
  void OnPaint();
  // The picture shown while the minimised window is dragged.
  HICON OnQueryDragIcon();
  void OnCreateTree();
  void OnBenchCreate();

 private:
  friend class CVantrelDlgPeer;

  // Destroys the tree, if any, and leaves m_pRoot none.
  void ResetRoot();
  // Grows the tree under m_pRoot (made "C:" when none) until `count` entries are spent.
  void FillTree(int count);
  void GrowLevel(CListEntry* list, int level);
  // Writes `entry` and its subtree into the list box, `entry` at depth `level`.
  void ListTree(CSingleEntry* entry, int level);
  // The path of the first entry named `name` in pre-order from `root`, or the empty text.
  framework::String FindPath(CListEntry* root, framework::String name);

  HICON m_hIcon;
  int m_nRemaining = 0;
  CListEntry* m_pRoot;
  framework::ListBox m_ListBox;
  framework::Button m_CreateTreeButton;
  framework::Button m_BenchCreateButton;
};
