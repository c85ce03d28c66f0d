/*
 * Ties the dialog's window to its members and handlers. The icon loaded at construction is given
 * to the window in OnInitDialog and used again for minimised painting and dragging. The message
 * map routes the two buttons to the handlers that build, search and release the tree under
 * m_pRoot.
 */
#include "kestle/dialog.h"

#include "framework/application.h"
#include "framework/paint_context.h"
#include "system/icons.h"
#include "system/messages.h"
#include "system/metrics.h"
#include "system/windows.h"

CVantrelDlg::CVantrelDlg() : framework::Dialog(IDD) {
  m_hIcon = framework::GetApplication()->LoadIcon(IDR_MAINFRAME);
  // Must be null before the first fill or reset, since both take a non-null pointer for a live
  // tree.
  m_pRoot = nullptr;
}

CVantrelDlg::~CVantrelDlg() {
  if (m_pRoot != nullptr) {
    delete m_pRoot;
  }
}

const framework::MessageMap* CVantrelDlg::GetMessageMap() const {
  // Both statics are built on the first call and shared by later ones; the map refers to the base
  // dialog's map as well.
  static const framework::MessageMapEntry entries[] = {
      framework::RoutePaint(&CVantrelDlg::OnPaint),
      framework::RouteQueryDragIcon(&CVantrelDlg::OnQueryDragIcon),
      framework::RouteButtonClicked(IDC_CREATE_TREE, &CVantrelDlg::OnCreateTree),
      framework::RouteButtonClicked(IDC_BENCH_CREATE, &CVantrelDlg::OnBenchCreate)};
  static const framework::MessageMap map{framework::Dialog::ClassMessageMap(), entries};
  return &map;
}

void CVantrelDlg::DoDataExchange(framework::DataExchange* exchange) {
  framework::BindControl(exchange, IDC_LIST, m_ListBox);
  framework::BindControl(exchange, IDC_CREATE_TREE, m_CreateTreeButton);
  framework::BindControl(exchange, IDC_BENCH_CREATE, m_BenchCreateButton);
}

bool CVantrelDlg::OnInitDialog() {
  framework::Dialog::OnInitDialog();
  SendMessageA(GetSafeHwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageA(GetSafeHwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  return true;
}

void CVantrelDlg::AddLine(framework::String text) {
  // `text` is this call's own parameter, so the pointer stays valid until SendMessageA returns.
  SendMessageA(m_ListBox.GetSafeHwnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CVantrelDlg::OnPaint() {
  if (IsIconic(GetSafeHwnd())) {
    framework::PaintContext dc(this);
    // The background is erased through the same device context before the icon is drawn over it.
    SendMessageA(GetSafeHwnd(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(GetSafeHwnd(), &rect);
    // Half the spare space goes on each side, and the added 1 rounds an odd remainder up: width 41
    // with a 32-pixel icon gives (41 - 32 + 1) / 2 = 5.
    const int x = (rect.right - rect.left - cxIcon + 1) / 2;
    const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    DrawIcon(dc.GetSafeHdc(), x, y, m_hIcon);
  } else {
    framework::Dialog::OnPaint();
  }
}

HICON CVantrelDlg::OnQueryDragIcon() {
  return m_hIcon;
}
