// The Merrow window of the program under test, on the shared component library's application.
#include <ctime>
#include <optional>

#include "edition_driver.h"
#include "merrow/window.h"
#include "tests/support/form_session.h"
#include "tests/support/frozen_calendar.h"
#include "tests/support/merrow/expected_edition.h"

namespace reliability {
namespace {

class MerrowDriver final : public EditionDriver {
 public:
  MerrowDriver() { session_.emplace(Form1, In(), Out()); }
  ~MerrowDriver() override {
    if (session_) {
      Close();
    }
  }

  // Every fill seeds the generator with the calendar second: it is held still, so that a press can be
  // repeated with the same trees.
  void Seed(std::uint64_t seed) override {
    frozen_.reset();
    frozen_.emplace(static_cast<std::time_t>(seed % 1000000000));
  }
  void Press(Button button) override {
    TForm1& form = session_->Form();
    (button == Button::Create ? form.bCreateTree : form.bBenchCreate)->Click();
  }
  std::vector<std::string> Lines() const override { return session_->ListLines(); }
  void Close() override {
    EndInput();
    session_.reset();
  }

 private:
  std::optional<calendar::Freeze> frozen_;
  std::optional<support::FormSession<TForm1>> session_;
};

}  // namespace

const EditionUnderTest& Edition() {
  static const std::string rootLine = "C:" + std::string(::Edition().listSuffix);
  static const EditionUnderTest edition{::Edition().program,
                                        rootLine,
                                        ::Edition().listSuffix,
                                        "Out of memory.",
                                        suite::ReportFormat::HoursMillis,
                                        [] { return std::unique_ptr<EditionDriver>(new MerrowDriver); }};
  return edition;
}

}  // namespace reliability
