// The two button handlers of the dialog, and the time format of the benchmark's report.
#include "framework/message_box.h"
#include "kestle/dialog.h"
#include "system/messages.h"
#include "system/timer.h"
#include "system/windows.h"

// The list box and the tree are both emptied first, because FillTree would otherwise grow an
// existing root further. The tree is needed only for the listing, so it is released again at the
// end.
void CVantrelDlg::OnCreateTree() {
  SendMessageA(m_ListBox.GetSafeHwnd(), LB_RESETCONTENT, 0, 0);
  ResetRoot();
  FillTree(100);
  ListTree(m_pRoot, 1);
  ResetRoot();
}

void CVantrelDlg::OnBenchCreate() {
  SendMessageA(m_ListBox.GetSafeHwnd(), LB_RESETCONTENT, 0, 0);
  // This handler keeps the message loop waiting, so the cleared box is painted explicitly before
  // the long run.
  UpdateWindow(m_ListBox.GetSafeHwnd());
  DWORD construction = 0;
  DWORD destruction = 0;
  DWORD find = 0;
  ResetRoot();
  const DWORD runStart = timeGetTime();
  struct Search {
    const char* label;
    const char* name;
  };
  const Search searches[] = {
      {"Search a: ", "a"}, {"Search ax: ", "ax"}, {"Search axv: ", "axv"}, {"Search axve: ", "axve"}};
  for (int pass = 10; pass > 0; --pass) {
    DWORD phaseStart = timeGetTime();
    FillTree(100000);
    // Unsigned subtraction stays right even if the millisecond counter wraps past 2^32 between the
    // two readings.
    construction += timeGetTime() - phaseStart;

    phaseStart = timeGetTime();
    for (const Search& search : searches) {
      // Adding the line falls inside the timed span, so the find time includes the list box's work
      // as well as the search.
      AddLine(search.label + FindPath(m_pRoot, search.name));
    }
    for (int miss = 0; miss < 20; ++miss) {
      FindPath(m_pRoot, "X");
    }
    find += timeGetTime() - phaseStart;

    // Painted between phases: this time counts in the total but in none of the three phase sums.
    UpdateWindow(m_ListBox.GetSafeHwnd());

    phaseStart = timeGetTime();
    ResetRoot();
    destruction += timeGetTime() - phaseStart;
  }
  const DWORD total = timeGetTime() - runStart;

  framework::String report;
  report += "Time:\t\t";
  report += FormatMillis(total);
  report += "\nfor Construction:\t";
  report += FormatMillis(construction);
  report += "\nfor Destruction:\t";
  report += FormatMillis(destruction);
  report += "\nfor Find:\t\t";
  report += FormatMillis(find);
  framework::ApplicationMessageBox(report, framework::MB_OK, 0);
}

framework::String CVantrelDlg::FormatMillis(DWORD ms) {
  // Each unit is the remainder of the next larger one: 3723045 ms gives 1 hour, 2 minutes, 3
  // seconds and 45 ms, shown as 01:02:03.045.
  const DWORD hours = ms / 3600000;
  const DWORD minutes = ms % 3600000 / 60000;
  const DWORD seconds = ms % 60000 / 1000;
  const DWORD millis = ms % 1000;
  framework::String text;
  text.Format("%.2d:%.2d:%.2d.%.3d", static_cast<int>(hours), static_cast<int>(minutes),
              static_cast<int>(seconds), static_cast<int>(millis));
  return text;
}
