/*
 * Prepares the framework, then spends the program's interactive life inside one modal dialog.
 */
#include "kestle/application.h"

#include "kestle/dialog.h"
#include "system/common_controls.h"

CVantrelApp theApp;

CVantrelApp::CVantrelApp() = default;

CVantrelApp::~CVantrelApp() = default;

const framework::MessageMap* CVantrelApp::GetMessageMap() const {
  static const framework::MessageMapEntry entries[] = {
      framework::RouteCommand(framework::ID_HELP, 0, &framework::Application::OnHelp)};
  // Chained to the base class's map, with the help command added here.
  static const framework::MessageMap map{framework::Application::ClassMessageMap(), entries};
  return &map;
}

bool CVantrelApp::InitInstance() {
  InitCommonControls();
  framework::Application::InitInstance();
  framework::EnableControlContainer();
  // Lives in this stack frame: its destructor runs once DoModal has returned.
  CVantrelDlg dlg;
  SetMainWindow(&dlg);
  dlg.DoModal();
  return false;
}
