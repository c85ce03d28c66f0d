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

  // Connects to the display linked into the program and makes ShowException its last net for
  // exceptions that leave event handlers. Raises Exception when already initialised.
  void Initialize();
  // Uses `display` instead; for programs (and tests) that bring their own.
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
  // form's OnDestroy runs) and lets go of the display, so that Initialize may be called again. A
  // display that fails makes its status the ExitCode.
  void Run();

  // Shows the exception's message in an error box titled with Title: Exception::Message,
  // "Out of memory" for std::bad_alloc, what() for other exceptions; with "." added when its last
  // character sorts after "." (an empty message stays empty). Without a display the box goes to
  // standard error.
  void ShowException(const std::exception& error);
  // Shows the exception being handled, of any type; for the dispatch of events. Never throws.
  void HandleException(TObject* Sender) noexcept;

  // Raises Exception when the application is not initialised.
  display::Display& Display();
  bool Initialized() const noexcept { return display_ != nullptr; }
  TForm* MainForm() const noexcept { return mainForm_; }

  // The program's name unless set.
  String Title;

 private:
  bool LoadForm(TForm& form);
  void ShowError(std::exception_ptr error);
  void ShowErrorText(const String& text);
  std::unique_ptr<display::Display> display_;
  TForm* mainForm_ = nullptr;
  bool startFailed_ = false;
};

extern TApplication* const Application;

// The status the program ends with: 0, or 1 when its start-up failed.
extern int ExitCode;
