// The form that the component tests drive through the headless display.
#pragma once

#include <functional>

#include "components/controls.h"
#include "components/form.h"
#include "components/text.h"

class TTestForm : public TForm {
 public:
  explicit TTestForm(TComponent* Owner) : TForm(Owner, "TTestForm") {}

  TButton* bAdd = nullptr;
  TButton* bFail = nullptr;
  TButton* bShow = nullptr;
  TListBox* ListBox1 = nullptr;

  // What bFailClick does: raise whatever a test wants.
  static inline std::function<void()> Failure;
  // The text bShowClick shows.
  static inline String Message;
  // ListBox1's line count as FormDestroy saw it; -1 until it runs.
  static inline int LinesAtDestroy = -1;

 protected:
  void Publish(FormBinder& binder) override;

 private:
  void bAddClick(TObject* Sender);
  void bFailClick(TObject* Sender);
  void bShowClick(TObject* Sender);
  void FormDestroy(TObject* Sender);
};
