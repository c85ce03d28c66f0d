// A program's main form on a headless display with no script, for the tree microbenchmarks: its list
// box keeps the lines in memory, and the empty script closes the window when the bench window goes,
// which destroys it with its tree.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "components/application.h"
#include "display/headless/headless_display.h"

namespace bench {

// `F` is the program's main window class (TVTForm, TForm1).
template <class F>
class BenchWindow {
 public:
  // Creates `form`, the program's own global, from its description; a form that does not load ends the
  // benchmark program, which has nothing to measure then.
  explicit BenchWindow(F*& form) {
    Application->Initialize(display::makeHeadlessDisplay(in_, out_));
    Application->CreateForm(form);
    if (form == nullptr) {
      std::fputs("the main form did not load\n", stderr);
      std::abort();
    }
    form_ = form;
  }
  ~BenchWindow() { Application->Run(); }
  BenchWindow(const BenchWindow&) = delete;
  BenchWindow& operator=(const BenchWindow&) = delete;

  F& Form() const noexcept { return *form_; }

 private:
  std::istringstream in_;
  std::ostringstream out_;
  F* form_ = nullptr;
};

}  // namespace bench
