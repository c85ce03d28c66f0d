// The form that the Qt display's tests and the display_test_form program show.
#pragma once

#include "components/controls.h"
#include "components/form.h"
#include "components/text.h"

class TQtTestForm : public TForm {
 public:
  explicit TQtTestForm(TComponent* Owner) : TForm(Owner, "TQtTestForm") {}

  TButton* bAddLines = nullptr;
  TButton* bShowTabs = nullptr;
  TListBox* ListBox1 = nullptr;

  // What bShowTabs shows: a label column and a time column, lined up by tabs.
  static const char* const kColumns;

 protected:
  void Publish(FormBinder& binder) override;

 private:
  // Five more lines, indented like a tree listing, numbered on from those already there.
  void bAddLinesClick(TObject* Sender);
  void bShowTabsClick(TObject* Sender);
};
