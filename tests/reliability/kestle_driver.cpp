// The Kestle dialog of the program under test, on the application framework's application object.
#include <memory>
#include <optional>

#include "display/headless/headless_display.h"
#include "edition_driver.h"
#include "tests/support/dialog_session.h"
#include "tests/support/frozen_calendar.h"
#include "tests/support/recording_display.h"

namespace reliability {
namespace {

constexpr int kListBox = 1003;
constexpr int kCreateButton = 1005;
constexpr int kBenchButton = 1006;

class KestleDriver final : public EditionDriver {
 public:
  KestleDriver() {
    auto recording = std::make_unique<support::RecordingDisplay>(display::makeHeadlessDisplay(In(), Out()));
    // The pointer is taken before the move: session_ is then handed the display, so display_ may
    // be used only while session_ is engaged.
    display_ = recording.get();
    session_.emplace(std::move(recording));
  }
  ~KestleDriver() override {
    // Empty after an explicit Close, so the input is not ended and the loop not run a second time.
    if (session_) {
      Close();
    }
  }

  // Every fill seeds the generator with the calendar second: it is held still.
  void Seed(std::uint64_t seed) override {
    frozen_.reset();
    // Seed 4711 gives second 1700004711. The remainder keeps the sum below 1800000000, so seeds
    // 100000000 apart repeat the same second.
    frozen_.emplace(static_cast<std::time_t>(1700000000 + seed % 100000000));
  }
  void Press(Button button) override {
    display_->Click(session_->ControlHandle(button == Button::Create ? kCreateButton : kBenchButton));
  }
  std::vector<std::string> Lines() const override { return session_->ListLines(); }
  // The input must end before Run, whose loop would otherwise go on being fed commands. The clock
  // is released last, once the session is gone. Afterwards neither Press nor Lines may be called,
  // as both go through session_.
  void Close() override {
    EndInput();
    session_->Run();
    session_.reset();
    frozen_.reset();
  }

 private:
  support::RecordingDisplay* display_ = nullptr;
  std::optional<support::DialogSession> session_;
  std::optional<calendar::Freeze> frozen_;
};

}  // namespace

const EditionUnderTest& Edition() {
  static const EditionUnderTest edition{"kestle-oop",
                                        "C: (LIST)",
                                        " (LIST)",
                                        "Out of memory.",
                                        suite::ReportFormat::HoursMillis,
                                        [] { return std::unique_ptr<EditionDriver>(new KestleDriver); },
                                        LostLine::Silently};
  return edition;
}

}  // namespace reliability
