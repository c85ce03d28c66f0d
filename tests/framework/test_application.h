// The application object of the framework's test program, and dialog templates for its tests.
#pragma once

#include <functional>

#include "framework/application.h"

// Template 200: a list box (11) and the buttons "Press" (10), "Fail" (12), "Abort" (13) and OK (IDOK).
constexpr int kTestDialog = 200;

class TestApplication : public framework::Application {
 public:
  // What InitInstance does; by default the framework's own start-up.
  std::function<bool()> onInitInstance;
  int seventySevens = 0;

  bool InitInstance() override { return onInitInstance ? onInitInstance() : Application::InitInstance(); }
  void OnSeventySeven() { ++seventySevens; }

 protected:
  const framework::MessageMap* GetMessageMap() const override;
};

extern TestApplication testApplication;
