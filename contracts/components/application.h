// The application object: start-up, forms, the message loop and application-wide failure handling.
#pragma once

#include <exception>
#include <memory>

#include "components/controls.h"
#include "components/form.h"

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Connects to the display linked into the program.
  void Initialize();
  // Uses `display` instead; for programs that bring their own.
  void Initialize(std::unique_ptr<display::Display> display);

  // Creates a form of class F, owned by the application, loads it from its description and stores it in
  // `reference`; the first form created becomes the main window. When loading fails, the error is shown
  // with ShowException, `reference` is left none, ExitCode becomes 1 and Run will return at once.
  template <class F>
  void CreateForm(F*& reference) {
    F* form = new F(this);
    reference = form;
    if (!LoadForm(*form)) {
      reference = nullptr;
    }
  }

  // Shows the main window and handles messages until it is closed; then destroys the forms (each
  // form's OnDestroy runs) and lets go of the display, so that Initialize may be called again.
  void Run();

  // Shows the exception's message in an error box titled with Title: its message, with "." added
  // when its last character sorts after ".".
  void ShowException(const std::exception& error);
  // Shows the exception being handled; for the dispatch of events. Never throws.
  void HandleException(TObject* Sender) noexcept;

  display::Display& Display();
  bool Initialized() const noexcept { return display_ != nullptr; }
  TForm* MainForm() const noexcept { return mainForm_; }

  // The program's name unless set.
  String Title;

 private:
  bool LoadForm(TForm& form);
  std::unique_ptr<display::Display> display_;
  TForm* mainForm_ = nullptr;
};

extern TApplication* const Application;

// The status the program ends with: 0, or 1 when its start-up failed.
extern int ExitCode;
