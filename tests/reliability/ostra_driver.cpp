// The Ostra window of the program under test, on the component library's application.
#include <optional>

#include "components/random.h"
#include "edition_driver.h"
#include "ostra/window.h"
#include "tests/support/form_session.h"
#include "tests/support/ostra/expected_edition.h"

namespace reliability {
namespace {

class OstraDriver final : public EditionDriver {
 public:
  OstraDriver() { session_.emplace(VTForm, In(), Out()); }
  ~OstraDriver() override {
    if (session_) {
      Close();
    }
  }

  // Sets the generator directly, so no clock is held still; the value outlives this driver, being
  // no member of it.
  void Seed(std::uint64_t seed) override { RandSeed = seed; }
  void Press(Button button) override {
    TVTForm& form = session_->Form();
    (button == Button::Create ? form.bCreateTree : form.bBenchCreate)->Click();
  }
  std::vector<std::string> Lines() const override { return session_->ListLines(); }
  // Resetting leaves session_ empty, which keeps the destructor from closing twice; Press and
  // Lines need it engaged.
  void Close() override {
    EndInput();
    session_.reset();
  }

 private:
  std::optional<support::FormSession<TVTForm>> session_;
};

}  // namespace

const EditionUnderTest& Edition() {
  // The leading :: picks the function of the global namespace; without it this one would call
  // itself while its own static is being initialized. rootLine is static too, so it lasts as long
  // as edition even if edition only refers to it.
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
