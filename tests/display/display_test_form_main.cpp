// display_test_form: the test form on the Qt display, for looking at and photographing by hand.
#include "components/application.h"
#include "qt_test_form.h"

namespace {
TQtTestForm* QtTestForm = nullptr;
}  // namespace

int main() {
  Application->Initialize();
  Application->CreateForm(QtTestForm);
  Application->Run();
  return ExitCode;
}
