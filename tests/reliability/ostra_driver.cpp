// The Ostra window of the program under test, on the component library's application.
#include <stdexcept>

#include "components/application.h"
#include "components/random.h"
#include "display/headless/headless_display.h"
#include "expected_edition.h"
#include "ostra/window.h"
#include "reliability/edition_driver.h"

namespace reliability {
namespace {

class OstraDriver final : public EditionDriver {
 public:
  OstraDriver() {
    Application->Initialize(display::makeHeadlessDisplay(In(), Out()));
    Application->CreateForm(VTForm);
    form_ = VTForm;
    if (form_ == nullptr) {
      Close();
      throw std::runtime_error("TVTForm did not load");
    }
  }
  ~OstraDriver() override {
    if (Application->Initialized()) {
      Close();
    }
  }

  void Seed(std::uint64_t seed) override { RandSeed = seed; }
  void Press(Button button) override {
    (button == Button::Create ? form_->bCreateTree : form_->bBenchCreate)->Click();
  }
  std::vector<std::string> Lines() const override {
    return Application->Display().lines(form_->ListBox1->Handle());
  }
  void Close() override {
    EndInput();
    Application->Run();
    form_ = nullptr;
  }

 private:
  TVTForm* form_ = nullptr;
};

}  // namespace

const EditionUnderTest& Edition() {
  static const std::string rootLine = "C:" + std::string(::Edition().listSuffix);
  static const EditionUnderTest edition{::Edition().program,
                                        rootLine,
                                        ::Edition().listSuffix,
                                        "Out of memory.",
                                        suite::ReportFormat::MinutesSeconds,
                                        [] { return std::unique_ptr<EditionDriver>(new OstraDriver); }};
  return edition;
}

}  // namespace reliability
