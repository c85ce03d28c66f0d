// The promise of every edition when memory runs out: the allocation that fails ends the press under way,
// the application shows the error box, the program goes on, the next press of the same button gives a
// right result, and nothing is left allocated. Each allocation of a create press is made to fail in
// turn, once and from then on; a bench press has too many for that, so a spread of them is.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "edition_driver.h"
#include "tests/support/allocation_failure.h"

namespace reliability {
namespace {

using allocation::Persistence;

constexpr std::uint64_t kSeed = 20261222;

const char* ButtonName(Button button) {
  return button == Button::Create ? "create" : "bench";
}

// What a press with everything working gives, to compare the press after each failure with.
struct Outcome {
  std::vector<std::string> lines;
  long allocations = 0;
};

// The second of two presses: the first may make what lasts (the list box's storage grows to fit).
Outcome PressUnhindered(EditionDriver& driver, Button button) {
  driver.Seed(kSeed);
  driver.Press(button);
  driver.TakeMessages();
  driver.Seed(kSeed);
  const long before = allocation::Count();
  driver.Press(button);
  const long made = allocation::Count() - before;
  Outcome outcome{driver.Lines(), made};
  const std::vector<MessageBox> messages = driver.TakeMessages();
  if (button == Button::Create) {
    EXPECT_TRUE(messages.empty()) << messages.front().text;
    EXPECT_EQ(ListingProblem(outcome.lines, Edition()), "");
  } else {
    EXPECT_EQ(ReportProblem(messages, Edition()), "");
    EXPECT_EQ(SearchLinesProblem(outcome.lines), "");
  }
  return outcome;
}

// What both buttons give with everything working, and how many allocations the failing one makes.
struct Expected {
  Outcome create;
  Outcome bench;
};

// Ends with a create press, the state every failure starts from and comes back to.
Expected PressBothUnhindered(EditionDriver& driver) {
  Expected expected;
  expected.bench = PressUnhindered(driver, Button::Bench);
  expected.create = PressUnhindered(driver, Button::Create);
  return expected;
}

// Fails allocation `nth` of a press of `button` (and, when persistent, every one after it). Then, with
// memory back, presses the bench button again when `benchAgain`, and the create button. Starts and ends
// after a create press. The empty text when all went as promised, else what did not.
std::string FailThenPressAgain(EditionDriver& driver, Button button, const Expected& expected, long nth,
                               Persistence persistence, bool benchAgain) {
  const Outcome& failing = button == Button::Create ? expected.create : expected.bench;
  driver.Seed(kSeed);
  bool failed = false;
  {
    allocation::FailNth failure(nth, persistence);
    driver.Press(button);
    failed = failure.Failed();
  }
  const std::string at = std::string(ButtonName(button)) + " press, allocation " + std::to_string(nth) +
                         " of " + std::to_string(failing.allocations) +
                         (persistence == Persistence::Persistent ? " and on" : "") + ": ";
  if (!failed) {
    return at + "never made";
  }
  if (driver.LostOutput() != 0) {
    return at + "display output was lost";
  }
  const std::vector<MessageBox> shown = driver.TakeMessages();
  const bool reported =
      shown.size() == 1 && shown[0].kind == "error" && shown[0].text == Edition().outOfMemoryText;
  // A press that went on without the line it could not list: no error box, the report when it is the
  // bench button's, fewer lines.
  const bool lostALine =
      Edition().lostLine == LostLine::Silently && driver.Lines().size() < failing.lines.size() &&
      (button == Button::Create ? shown.empty() : shown.size() == 1 && shown[0].kind == "information");
  if (!reported && !lostALine) {
    std::string boxes;
    for (const MessageBox& box : shown) {
      boxes += " [" + box.kind + ": " + box.text + "]";
    }
    return at + "expected one error box \"" + std::string(Edition().outOfMemoryText) + "\", shown:" + boxes;
  }

  if (benchAgain) {
    driver.Seed(kSeed);
    driver.Press(Button::Bench);
    if (driver.Lines() != expected.bench.lines) {
      return at + "the next bench press listed other lines";
    }
    if (const std::string problem = ReportProblem(driver.TakeMessages(), Edition()); !problem.empty()) {
      return at + "the next bench press: " + problem;
    }
  }
  driver.Seed(kSeed);
  driver.Press(Button::Create);
  if (driver.Lines() != expected.create.lines) {
    return at + "the next create press listed other lines";
  }
  if (const std::vector<MessageBox> after = driver.TakeMessages(); !after.empty()) {
    return at + "the next create press showed \"" + after[0].text + "\"";
  }
  return {};
}

// The same, and the presses together leave as many allocations live as there were before them.
std::string FailAndRecover(EditionDriver& driver, Button button, const Expected& expected, long nth,
                           Persistence persistence, bool benchAgain = false) {
  const long live = allocation::Live();
  std::string problem = FailThenPressAgain(driver, button, expected, nth, persistence, benchAgain);
  if (problem.empty() && allocation::Live() != live) {
    return std::string(ButtonName(button)) + " press, allocation " + std::to_string(nth) + ": " +
           std::to_string(allocation::Live() - live) + " allocations left after the next press";
  }
  return problem;
}

// Live allocations before a window is made, to compare with after it is closed. A first window makes
// what the program keeps from then on (such as parsed form descriptions), so one is made and closed
// first.
long LiveWithoutWindow() {
  Edition().open()->Close();
  return allocation::Live();
}

std::string PersistenceName(Persistence persistence) {
  return persistence == Persistence::Transient ? "Transient" : "Persistent";
}

}  // namespace
}  // namespace reliability

namespace allocation {
// How test names and failures show it.
inline void PrintTo(Persistence persistence, std::ostream* out) {
  *out << reliability::PersistenceName(persistence);
}
}  // namespace allocation

namespace reliability {
namespace {

class CreatePressFailure : public testing::TestWithParam<Persistence> {};

TEST_P(CreatePressFailure, AtEveryAllocationIsReportedAndRecovered) {
  const long live = LiveWithoutWindow();
  {
    const std::unique_ptr<EditionDriver> driver = Edition().open();
    const Expected expected = PressBothUnhindered(*driver);
    const long count = expected.create.allocations;
    ASSERT_GT(count, 100);
    for (long nth = 1; nth <= count; ++nth) {
      ASSERT_EQ(FailAndRecover(*driver, Button::Create, expected, nth, GetParam()), "");
    }
    std::printf(
        "%s create press, %s: each of its %ld allocations failed in turn; all %ld runs were reported (or "
        "lost only a line), went on and leaked nothing\n",
        std::string(Edition().name).c_str(), PersistenceName(GetParam()).c_str(), count, count);
    EXPECT_EQ(FailAndRecover(*driver, Button::Create, expected, count + 1, GetParam()),
              "create press, allocation " + std::to_string(count + 1) + " of " + std::to_string(count) +
                  (GetParam() == Persistence::Persistent ? " and on" : "") + ": never made")
        << "the press made more allocations than counted";
    driver->Close();
  }
  EXPECT_EQ(allocation::Live(), live) << "the closed window left allocations";
}

INSTANTIATE_TEST_SUITE_P(Edition, CreatePressFailure,
                         testing::Values(Persistence::Transient, Persistence::Persistent),
                         [](const testing::TestParamInfo<Persistence>& test) {
                           return PersistenceName(test.param);
                         });

// A bench press makes millions of allocations, ten passes of nearly the same number. A spread of one
// pass's share of them fails in turn, its first and last included, and the press's very last one (in
// the report); the points are dealt to shards that run side by side. After each, a create press shows
// that the program goes on and that nothing is left; after every tenth point, and after the first and
// the last, a bench press shows that the same button gives its right result again (each costs a whole
// bench press; VANTREL_BENCH_AGAIN_EVERY=1 makes it after every point, N after every Nth).
constexpr long kSamplePoints = 200;
constexpr int kShards = 10;
constexpr long kPasses = 10;

long BenchAgainEvery() {
  const char* every = std::getenv("VANTREL_BENCH_AGAIN_EVERY");
  return every != nullptr && std::atol(every) > 0 ? std::atol(every) : 10;
}

struct Shard {
  int index;
  Persistence persistence;
};

void PrintTo(const Shard& shard, std::ostream* out) {
  *out << PersistenceName(shard.persistence) << " shard " << shard.index;
}

class BenchPressFailure : public testing::TestWithParam<Shard> {};

TEST_P(BenchPressFailure, AtASpreadOfAllocationsIsReportedAndRecovered) {
  const long live = LiveWithoutWindow();
  const long benchAgainEvery = BenchAgainEvery();
  {
    const std::unique_ptr<EditionDriver> driver = Edition().open();
    const Expected expected = PressBothUnhindered(*driver);
    const long pass = expected.bench.allocations / kPasses;
    ASSERT_GT(pass, kSamplePoints);
    long points = 0;
    long benchesAgain = 0;
    // Point kSamplePoints, one past the pass, stands for the press's last allocation.
    for (long point = GetParam().index; point <= kSamplePoints; point += kShards) {
      const long nth =
          point == kSamplePoints ? expected.bench.allocations : 1 + (pass - 1) * point / (kSamplePoints - 1);
      // Every shard gets its share of them.
      const bool benchAgain = (point / kShards) % benchAgainEvery == 0 || point >= kSamplePoints - 1;
      ASSERT_EQ(FailAndRecover(*driver, Button::Bench, expected, nth, GetParam().persistence, benchAgain),
                "");
      ++points;
      benchesAgain += benchAgain ? 1 : 0;
    }
    std::printf(
        "%s bench press of %ld allocations, %s shard %d: %ld points failed, all went on and leaked "
        "nothing, %ld followed by a right bench press\n",
        std::string(Edition().name).c_str(), expected.bench.allocations,
        PersistenceName(GetParam().persistence).c_str(), GetParam().index, points, benchesAgain);
    driver->Close();
  }
  EXPECT_EQ(allocation::Live(), live) << "the closed window left allocations";
}

std::vector<Shard> AllShards() {
  std::vector<Shard> shards;
  for (const Persistence persistence : {Persistence::Transient, Persistence::Persistent}) {
    for (int index = 0; index < kShards; ++index) {
      shards.push_back({index, persistence});
    }
  }
  return shards;
}

INSTANTIATE_TEST_SUITE_P(Edition, BenchPressFailure, testing::ValuesIn(AllShards()),
                         [](const testing::TestParamInfo<Shard>& test) {
                           return PersistenceName(test.param.persistence) + "Shard" +
                                  std::to_string(test.param.index);
                         });

}  // namespace
}  // namespace reliability
