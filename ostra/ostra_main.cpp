/*
 * Creates the one window, runs the application and returns ExitCode.
 */
#include "components/application.h"
#include "ostra/window.h"

int main() {
  Application->Initialize();
  Application->CreateForm(VTForm);
  Application->Run();
  return ExitCode;
}
