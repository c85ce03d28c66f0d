/*
 * Runs start-up and message loop inside one try block, so a failure at either stage sets exit
 * status 1.
 */
#include "merrow/program_entry.h"

#include "components/application.h"
#include "components/exceptions.h"
#include "merrow/window.h"

int ProgramEntry() {
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const Exception& error) {
    Application->ShowException(error);
    ExitCode = 1;
  } catch (...) {
    Application->ShowException(Exception(String()));
    ExitCode = 1;
  }
  return ExitCode;
}
