// The Ostra window through the headless display: its layout, both buttons, the report and the error
// box. Built once per program, with that program's entries and description.
#include "ostra/window.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/application.h"
#include "components/random.h"
#include "components/time_text.h"
#include "ostra/window_peer.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/expected_window.h"
#include "tests/support/form_session.h"
#include "tests/support/ostra/expected_edition.h"

namespace {

// A TDateTime counts in days, and a day has 86,400,000 milliseconds.
constexpr TDateTime kMillisecond = 1.0 / 86400000.0;

// Runs in the one program it is built into, named after that program's edition.
class OstraWindow : public testing::TestWithParam<ExpectedEdition> {
 protected:
  // Every edition names its root "C:"; only the suffix that marks a list in a listing differs.
  static std::string RootLine() { return "C:" + std::string(GetParam().listSuffix); }
};

struct PhaseCase {
  const char* label;
  TDateTime time;
  const char* line;
};

TEST_P(OstraWindow, PhaseLinePadsTheLabelAndWritesMinutesSecondsMilliseconds) {
  // Only the part below the hour is written: 1 h 2 min 3.004 s gives 02:03:004, and a whole day
  // plus 42 ms gives 00:00:042. Fractions round to the nearest millisecond, so 1.4 becomes 001 and
  // 1.6 becomes 002. The 31-character label is neither cut nor padded.
  const PhaseCase cases[] = {
      {"Time:", (3600000 + 2 * 60000 + 3004) * kMillisecond, "Time:                    \t02:03:004\r\n"},
      {"Find:", 0, "Find:                    \t00:00:000\r\n"},
      {"Construction:", 59 * 60000 * kMillisecond + 59999 * kMillisecond,
       "Construction:            \t59:59:999\r\n"},
      {"Destruction:", 1.4 * kMillisecond, "Destruction:             \t00:00:001\r\n"},
      {"Destruction:", 1.6 * kMillisecond, "Destruction:             \t00:00:002\r\n"},
      {"A label longer than twenty-five", 61000 * kMillisecond,
       "A label longer than twenty-five\t01:01:000\r\n"},
      {"", 1.0 + 42 * kMillisecond, "                         \t00:00:042\r\n"}};
  for (const PhaseCase& c : cases) {
    EXPECT_EQ(std::string(PhaseLine(c.label, c.time).View()), c.line) << c.label;
  }
}

TEST_P(OstraWindow, PhaseLineUsesTheTimeSeparatorAndRestoresTheFormat) {
  const String format = LongTimeFormat;
  const String separator = TimeSeparator;
  // Differs from the layout of a phase line, so a line written with the caller's format would show
  // up in the comparison.
  LongTimeFormat = "hh.nn";
  TimeSeparator = ".";
  const String line = PhaseLine("Time:", (3600000 + 2 * 60000 + 3004) * kMillisecond);
  // Read before the test puts its own values back, so it holds what PhaseLine left behind.
  const String after = LongTimeFormat;
  // With no separator the fields run together but keep their widths: 2 min 3.004 s is 0203004.
  TimeSeparator = "";
  const String unseparated = PhaseLine("Time:", (2 * 60000 + 3004) * kMillisecond);
  TimeSeparator = separator;
  LongTimeFormat = format;
  EXPECT_EQ(std::string(line.View()), "Time:                    \t02.03.004\r\n");
  EXPECT_EQ(std::string(after.View()), "hh.nn");
  EXPECT_EQ(std::string(unseparated.View()), "Time:                    \t0203004\r\n");
}

TEST_P(OstraWindow, LayoutFollowsTheFormDescription) {
  const support::ControlCase expected[] = {
      {"VTForm", "window", std::string(GetParam().caption), 192, 107, 256, 428, -1},
      {"bCreateTree", "button", "bCreateTree (100 Entries)", 16, 16, 185, 25, 0},
      {"bBenchCreate", "button", "bBenchCreate (1 Mio Calls)", 16, 48, 185, 25, 1},
      {"ListBox1", "listbox", "", 8, 88, 217, 297, 2}};
  support::ExpectLayout(VTForm, expected, GetParam().caption);
}

TEST_P(OstraWindow, FormPropertiesFollowTheFormDescription) {
  support::FormSession session(VTForm);
  support::ExpectFormProperties(session.Form());
}

// What ListTree writes for the next tree of the budget 100 that the generator makes.
std::vector<std::string> NextListing(support::FormSession<TVTForm>& session) {
  // Takes the steps through the peer, without a click, so the result can stand as the expected
  // text for a real press. Each call moves the generator on, so successive calls must be matched
  // with successive presses.
  TVTFormPeer peer(session.Form());
  session.Form().ListBox1->Clear();
  peer.ResetRoot();
  peer.FillTree(100);
  peer.ListTree(peer.Root(), 1);
  peer.ResetRoot();
  std::vector<std::string> lines = session.ListLines();
  session.Form().ListBox1->Clear();
  return lines;
}

TEST_P(OstraWindow, CreateTreeListsOneTreeOfAHundredAndReplacesTheLastListing) {
  support::FormSession session(VTForm,
                               "press bCreateTree\nread ListBox1\npress bCreateTree\nread ListBox1\nclose\n");
  RandSeed = 42;
  const std::vector<std::string> first = NextListing(session);
  const std::vector<std::string> second = NextListing(session);
  // Rewinds the generator, so the two scripted presses draw the numbers that the two NextListing
  // calls drew, in the same order.
  RandSeed = 42;
  session.Run();
  const std::vector<nlohmann::json> reads = session.Replies("read");
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(support::ReadLines(reads[0]), first);
  EXPECT_EQ(support::ReadLines(reads[1]), second);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0], RootLine());
  // The root line and at least 100 entries; a fill may overshoot its budget, so the count has no
  // exact value.
  EXPECT_GE(first.size(), 101u);
  // Were the two listings alike, a second press that did nothing would pass the comparisons above.
  EXPECT_NE(first, second);
  EXPECT_TRUE(session.Events("message").empty());
}

TEST_P(OstraWindow, CreateTreeLeavesAnEmptyRoot) {
  support::FormSession session(VTForm);
  TVTFormPeer peer(session.Form());
  session.Form().bCreateTreeClick(session.Form().bCreateTree);
  ASSERT_NE(peer.Root(), nullptr);
  EXPECT_EQ(peer.Root()->FName, String("C:"));
  // The tree is released once it is listed, while its lines stay in the list box.
  EXPECT_EQ(peer.Root()->FList->Count(), 0);
  EXPECT_LE(peer.Remaining(), 0);
  EXPECT_EQ(session.ListLines().at(0), RootLine());
}

// `label` padded to 25, a tab and a time as mm:ss:zzz.
bool IsPhaseLine(const std::string& line, const std::string& label) {
  // The label may have at most 25 characters, or the unsigned subtraction wraps. "Find:" has 5, so
  // 20 blanks follow, the tab stands at index 25 and the time starts at 26.
  const std::string shape = label + std::string(25 - label.size(), ' ') + "\t00:00:000";
  if (line.size() != shape.size()) {
    return false;
  }
  for (std::size_t i = 0; i < shape.size(); ++i) {
    // A zero after the tab stands for any digit; all other characters, the colons included, must
    // match exactly.
    const bool digit = shape[i] == '0' && i > 25;
    if (digit ? line[i] < '0' || line[i] > '9' : line[i] != shape[i]) {
      return false;
    }
  }
  return true;
}

TEST_P(OstraWindow, BenchCreateWritesFortySearchLinesAndReportsFourPhases) {
  support::FormSession session(VTForm, "press bBenchCreate\ndismiss\nread ListBox1\nclose\n");
  // The lines that ten fills from the same seed must give.
  const std::uint64_t seed = 2024;
  RandSeed = seed;
  std::vector<std::string> expected;
  {
    TVTFormPeer peer(session.Form());
    for (int pass = 0; pass < 10; ++pass) {
      // Drops the tree of the pass before, so each search sees the entries of one fill only.
      peer.ResetRoot();
      peer.FillTree(100000);
      for (const char* label : support::kSearchLabels) {
        const String name(support::SearchedName(label));
        // For a name that is not in the tree the path is empty, and the line is the label alone.
        expected.push_back(label + std::string(peer.FindPath(peer.Root(), name).View()));
      }
    }
    peer.ResetRoot();
  }
  const String format = LongTimeFormat;
  // The press must start from the seed of the expected fills, since each pass continues the
  // generator where the last one stopped.
  RandSeed = seed;
  session.Run();

  const std::vector<nlohmann::json> reads = session.Replies("read");
  ASSERT_EQ(reads.size(), 1u);
  const std::vector<std::string> lines = support::ReadLines(reads[0]);
  EXPECT_EQ(lines, expected);
  int missing = 0;
  ASSERT_NO_FATAL_FAILURE(support::ExpectSearchLines(lines, &missing));
  EXPECT_GT(missing, 0) << "no pass lacked a name; the label-alone line was never tested";

  const std::vector<nlohmann::json> messages = session.Events("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].at("kind"), "information");
  EXPECT_EQ(messages[0].at("title"), std::string(Application->Title.View()));
  const std::string report = messages[0].at("text");
  const char* const labels[] = {"Time:", "Construction:", "Destruction:", "Find:"};
  std::size_t at = 0;
  for (const std::string label : labels) {
    const std::size_t end = report.find("\r\n", at);
    // Must end the test on failure: npos + 2 would wrap round to a small position and the loop
    // would read on from there.
    ASSERT_NE(end, std::string::npos) << report;
    const std::string line = report.substr(at, end - at);
    EXPECT_TRUE(IsPhaseLine(line, label)) << line;
    // Steps over the CR and LF. A line of 25 + 1 + 9 = 35 characters moves `at` from 0 to 37.
    at = end + 2;
  }
  // Holds only when nothing follows the fourth line.
  EXPECT_EQ(at, report.size()) << report;
  EXPECT_EQ(LongTimeFormat, format);
}

// An allocation that fails in the middle of a fill ends the handler; the application shows the error
// and the program goes on; the next press releases what the failed one left.
TEST_P(OstraWindow, OutOfMemoryDuringAFillReachesTheErrorBoxAndTheNextPressWorks) {
  support::FormSession session(VTForm, "dismiss\ndismiss\ndismiss\n");
  TVTFormPeer peer(session.Form());
  TVTForm& form = session.Form();
  RandSeed = 9;
  peer.ResetRoot();
  const long before = allocation::Count();
  peer.FillTree(100);
  // The allocations of one fill from seed 9, the measure for choosing which one is to fail below.
  const long fill = allocation::Count() - before;
  peer.ResetRoot();

  for (const long nth : {fill / 4, fill / 2, fill - 1}) {
    // The seed of the counted fill, so the press builds the same tree and `nth` falls within its
    // allocations.
    RandSeed = 9;
    {
      allocation::FailNth failure(nth);
      form.bCreateTree->Click();
      // Guards the case itself: had no allocation failed, the recovery below would prove nothing.
      ASSERT_TRUE(failure.Failed()) << "allocation " << nth << " of " << fill;
    }
    // Memory is back, as `failure` has left its scope. The generator is not seeded again, so only
    // the root line is compared, not a whole listing.
    form.bCreateTree->Click();
    ASSERT_FALSE(session.ListLines().empty());
    EXPECT_EQ(session.ListLines()[0], RootLine());
    EXPECT_EQ(peer.Root()->FList->Count(), 0);
  }
  session.Run();
  const std::vector<nlohmann::json> messages = session.Events("message");
  // One box for each failed press, so the presses that followed them showed none.
  ASSERT_EQ(messages.size(), 3u);
  for (const nlohmann::json& message : messages) {
    EXPECT_EQ(message.at("kind"), "error");
    EXPECT_EQ(message.at("text"), "Out of memory.");
    EXPECT_EQ(message.at("title"), std::string(Application->Title.View()));
  }
}

TEST_P(OstraWindow, HeadlessTwinListsATreeAndEndsWhenClosed) {
  support::ExpectTwinListsATreeAndEndsWhenClosed(GetParam().program, GetParam().caption, RootLine());
}

// Edition() is the only value, so each test runs once per program. GoogleTest takes the returned
// name as a test suffix, which allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Edition, OstraWindow, testing::Values(Edition()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
