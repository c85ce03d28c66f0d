// The application: starts the main dialog modally and ends the program when it closes.
#pragma once

#include "framework/application.h"

class CVantrelApp : public framework::Application {
 public:
  CVantrelApp();
  ~CVantrelApp() override;

  // Shows the dialog until it is closed, then returns false: the program ends without a message loop.
  bool InitInstance() override;

 protected:
  const framework::MessageMap* GetMessageMap() const override;
};

// The one application object.
extern CVantrelApp theApp;
