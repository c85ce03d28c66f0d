// The Merrow window of the program under test, on the shared component library's application.
#include <time.h>

#include <atomic>
#include <stdexcept>

#include "components/application.h"
#include "display/headless/headless_display.h"
#include "expected_edition.h"
#include "merrow/window.h"
#include "reliability/edition_driver.h"

namespace {

// The calendar second that time() gives while the driver holds it; -1: the real one.
std::atomic<long long> heldSecond{-1};

}  // namespace

// Every fill seeds the generator with the calendar second. The test program gives its own time(), so
// that a press can be repeated with the same trees: the window calls this one instead of the C
// library's.
extern "C" time_t time(time_t* result) noexcept {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long held = heldSecond.load(std::memory_order_relaxed);
  const time_t second = held >= 0 ? static_cast<time_t>(held) : now.tv_sec;
  if (result != nullptr) {
    *result = second;
  }
  return second;
}

namespace reliability {
namespace {

class MerrowDriver final : public EditionDriver {
 public:
  MerrowDriver() {
    Application->Initialize(display::makeHeadlessDisplay(In(), Out()));
    Application->CreateForm(Form1);
    form_ = Form1;
    if (form_ == nullptr) {
      Close();
      throw std::runtime_error("TForm1 did not load");
    }
  }
  ~MerrowDriver() override {
    heldSecond.store(-1, std::memory_order_relaxed);
    if (Application->Initialized()) {
      Close();
    }
  }

  void Seed(std::uint64_t seed) override {
    heldSecond.store(static_cast<long long>(seed % 1000000000), std::memory_order_relaxed);
  }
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
  TForm1* form_ = nullptr;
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
