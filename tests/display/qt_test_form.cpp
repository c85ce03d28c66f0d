/*
 * Ties the form's fields and click handlers to the names its description uses; one button appends
 * to the list box, the other shows a tabbed text.
 */
#include "qt_test_form.h"

#include <string>

#include "components/show_message.h"

const char* const TQtTestForm::kColumns =
    "Time:\t\t00:00:01.234\nfor Construction:\t00:00:00.500\nfor Destruction:\t00:00:00.100\n"
    "for Find:\t\t00:00:00.634";

void TQtTestForm::Publish(FormBinder& binder) {
  binder.Part("bAddLines", bAddLines);
  binder.Part("bShowTabs", bShowTabs);
  binder.Part("ListBox1", ListBox1);
  binder.Handler("bAddLinesClick", [this](TObject* Sender) { bAddLinesClick(Sender); });
  binder.Handler("bShowTabsClick", [this](TObject* Sender) { bShowTabsClick(Sender); });
}

void TQtTestForm::bAddLinesClick(TObject*) {
  for (int i = 0; i < 5; ++i) {
    const int number = ListBox1->Items.Count() + 1;
    ListBox1->Items.Add(
        String(std::string(2 * static_cast<std::size_t>(i), ' ') + "line " + std::to_string(number)));
  }
  ListBox1->Update();
}

void TQtTestForm::bShowTabsClick(TObject*) {
  ShowMessage(kColumns);
}
