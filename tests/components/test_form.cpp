/*
 * Connects the form's parts and handlers to their published names and gives the buttons small,
 * observable effects. Handlers write to ListBox1 or show Message, so a session can read back what
 * ran.
 */
#include "test_form.h"

#include <string>

#include "components/show_message.h"

void TTestForm::Publish(FormBinder& binder) {
  binder.Part("bAdd", bAdd);
  binder.Part("bFail", bFail);
  binder.Part("bShow", bShow);
  binder.Part("ListBox1", ListBox1);
  binder.Handler("bAddClick", [this](TObject* Sender) { bAddClick(Sender); });
  binder.Handler("bFailClick", [this](TObject* Sender) { bFailClick(Sender); });
  binder.Handler("bShowClick", [this](TObject* Sender) { bShowClick(Sender); });
  binder.Handler("FormDestroy", [this](TObject* Sender) { FormDestroy(Sender); });
}

void TTestForm::bAddClick(TObject*) {
  ListBox1->Items.Add(String(std::string("line ") + std::to_string(ListBox1->Items.Count() + 1)));
  ListBox1->Update();
}

void TTestForm::bFailClick(TObject*) {
  ListBox1->Items.Add("before the failure");
  Failure();
  // Reached when Failure returns; an exception from it skips this line.
  ListBox1->Items.Add("after the failure");
}

void TTestForm::bShowClick(TObject*) {
  ShowMessage(Message);
}

void TTestForm::FormDestroy(TObject*) {
  LinesAtDestroy = ListBox1->Items.Count();
}
