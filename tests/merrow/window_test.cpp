// The Merrow window through the headless display: its layout, both buttons, the report, the clock and
// the error box. Built once per program, with that program's entries and description.
#include "merrow/window.h"

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/application.h"
#include "engine.h"
#include "merrow/program_entry.h"
#include "merrow/window_peer.h"
#include "system/timer.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/command_output.h"
#include "tests/support/expected_fill.h"
#include "tests/support/expected_window.h"
#include "tests/support/form_session.h"
#include "tests/support/merrow/expected_edition.h"

namespace {

// Runs in the one program it is built into, named after that program's edition.
class MerrowWindow : public testing::TestWithParam<ExpectedEdition> {
 protected:
  static std::string RootLine() { return "C:" + std::string(GetParam().listSuffix); }
};

TEST_P(MerrowWindow, FormatMillisWritesHoursMinutesSecondsAndMilliseconds) {
  const std::pair<DWORD, const char*> cases[] = {{0, "00:00:00.000"},
                                                 {999, "00:00:00.999"},
                                                 {1000, "00:00:01.000"},
                                                 {3600000 + 2 * 60000 + 3004, "01:02:03.004"},
                                                 {59 * 60000 + 59999, "00:59:59.999"},
                                                 {100u * 3600000, "100:00:00.000"},
                                                 {std::numeric_limits<DWORD>::max(), "1193:02:47.295"}};
  for (const auto& [ms, text] : cases) {
    EXPECT_EQ(std::string(TForm1::FormatMillis(ms).View()), text) << ms;
  }
}

TEST_P(MerrowWindow, LayoutFollowsTheFormDescription) {
  const support::ControlCase expected[] = {
      {"Form1", "window", std::string(GetParam().caption), GetParam().left, GetParam().top, 256, 431, -1},
      {"bCreateTree", "button", "bCreateTree (100 Entries)", 24, 8, 193, 25, 0},
      {"bBenchCreate", "button", "bBenchCreate (1 Mio Calls)", 24, 48, 193, 25, 1},
      {"ListBox1", "listbox", "", 8, 88, 217, 297, 2}};
  support::ExpectLayout(Form1, expected, GetParam().caption);
}

TEST_P(MerrowWindow, FormPropertiesFollowTheFormDescription) {
  support::FormSession session(Form1);
  support::ExpectFormProperties(session.Form());
  EXPECT_TRUE(static_cast<bool>(session.Form().OnDestroy));
}

// What ResetRoot leaves: none in merrow-oop, a fresh empty root in merrow-plain.
void ExpectResetRoot(TForm1Peer& peer) {
  if (!Engine::kFacts.resetKeepsARoot) {
    EXPECT_EQ(peer.Root(), nullptr);
    return;
  }
  ASSERT_NE(peer.Root(), nullptr);
  EXPECT_EQ(peer.Root()->Name, String("C:"));
  EXPECT_EQ(peer.Root()->List->Count(), 0);
}

// Presses bCreateTree and, when the press began and ended in one calendar second, expects the listing
// of the tree that second's seed grows; else (or when the press failed) only a listing's shape.
void PressCreateAndExpectTheListing(support::FormSession<TForm1>& session) {
  const std::time_t before = std::time(nullptr);
  session.Form().bCreateTree->Click();
  const bool known = std::time(nullptr) == before;
  const std::vector<std::string> lines = session.ListLines();
  ASSERT_GE(lines.size(), 101u);
  EXPECT_EQ(lines[0], "C:" + std::string(Edition().listSuffix));
  if (known) {
    const support::ExpectedFill fill = Engine::ExpectedFillFrom(static_cast<unsigned>(before), 100);
    EXPECT_EQ(lines, support::ListingOf(fill.tree, Engine::kFacts.listMarker));
  }
}

TEST_P(MerrowWindow, CreateTreeListsTheTreeOfTheSecondAndReleasesIt) {
  support::FormSession session(Form1);
  TForm1Peer peer(session.Form());
  EXPECT_EQ(peer.Root(), nullptr) << "a new window holds no tree";
  PressCreateAndExpectTheListing(session);
  ExpectResetRoot(peer);
  // The second press replaces the listing of the first.
  PressCreateAndExpectTheListing(session);
  ExpectResetRoot(peer);
}

// Through the protocol, as the runner presses it.
TEST_P(MerrowWindow, CreateTreeThroughTheDisplay) {
  for (;;) {
    support::FormSession session(Form1, "press bCreateTree\nread ListBox1\nclose\n");
    const std::time_t before = std::time(nullptr);
    session.Run();
    if (std::time(nullptr) != before) {
      continue;
    }
    const std::vector<nlohmann::json> reads = session.Replies("read");
    ASSERT_EQ(reads.size(), 1u);
    const support::ExpectedFill fill = Engine::ExpectedFillFrom(static_cast<unsigned>(before), 100);
    EXPECT_EQ(support::ReadLines(reads[0]), support::ListingOf(fill.tree, Engine::kFacts.listMarker));
    EXPECT_TRUE(session.Events("message").empty());
    return;
  }
}

// Puts the clock back where it was, whatever the test does.
struct ShiftedTimer {
  explicit ShiftedTimer(DWORD shift) noexcept { system_calls::detail::ShiftTimer(shift); }
  ~ShiftedTimer() { system_calls::detail::ShiftTimer(0); }
  ShiftedTimer(const ShiftedTimer&) = delete;
  ShiftedTimer& operator=(const ShiftedTimer&) = delete;
};

// Reads a time written as "HH:MM:SS.mmm" (hours in two digits or more) at `at`, and moves past it.
std::optional<DWORD> ReadTime(const std::string& text, std::size_t& at) {
  const auto digits = [&](std::size_t least, std::size_t most) -> std::optional<DWORD> {
    std::size_t end = at;
    while (end < text.size() && end - at < most && text[end] >= '0' && text[end] <= '9') {
      ++end;
    }
    if (end - at < least) {
      return std::nullopt;
    }
    const DWORD value = static_cast<DWORD>(std::stoul(text.substr(at, end - at)));
    at = end;
    return value;
  };
  const auto separator = [&](char c) { return at < text.size() && text[at++] == c; };
  const auto hours = digits(2, 4);
  if (!hours || !separator(':')) {
    return std::nullopt;
  }
  const auto minutes = digits(2, 2);
  if (!minutes || !separator(':')) {
    return std::nullopt;
  }
  const auto seconds = digits(2, 2);
  if (!seconds || !separator('.')) {
    return std::nullopt;
  }
  const auto millis = digits(3, 3);
  if (!millis || *minutes > 59 || *seconds > 59) {
    return std::nullopt;
  }
  return *hours * 3600000 + *minutes * 60000 + *seconds * 1000 + *millis;
}

// The clock is set to wrap 200 milliseconds after the message loop starts, which is inside the ten
// passes of the press: every difference is still the true one.
TEST_P(MerrowWindow, BenchCreateWritesFortySearchLinesAndReportsFourSumsAcrossAClockWrap) {
  support::FormSession session(Form1, "press bBenchCreate\ndismiss\nread ListBox1\nclose\n");
  {
    const ShiftedTimer shifted(0);
    const DWORD now = timeGetTime();
    const ShiftedTimer wrapping(std::numeric_limits<DWORD>::max() - now - 200);
    session.Run();
    EXPECT_LT(timeGetTime(), 3600000u) << "the clock did not wrap during the bench";
  }

  const std::vector<nlohmann::json> reads = session.Replies("read");
  ASSERT_EQ(reads.size(), 1u);
  ASSERT_NO_FATAL_FAILURE(support::ExpectSearchLines(support::ReadLines(reads[0])));

  const std::vector<nlohmann::json> messages = session.Events("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].at("kind"), "information");
  EXPECT_EQ(messages[0].at("title"), std::string(Application->Title.View()));
  const std::string report = messages[0].at("text");
  // Four lines, each a label and a time, the first and last with two tabs; no line feed at the end.
  const char* const labels[] = {"Time:\t\t", "\nfor Construction:\t", "\nfor Destruction:\t",
                                "\nfor Find:\t\t"};
  DWORD times[4] = {};
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    const std::string label = labels[i];
    ASSERT_EQ(report.compare(at, label.size(), label), 0) << report;
    at += label.size();
    const std::optional<DWORD> time = ReadTime(report, at);
    ASSERT_TRUE(time) << report;
    times[i] = *time;
  }
  EXPECT_EQ(at, report.size()) << report;
  const DWORD total = times[0];
  const DWORD phases = times[1] + times[2] + times[3];
  EXPECT_LE(phases, total) << report;
  EXPECT_LT(total, 3600000u) << report;
  EXPECT_GT(times[1], 0u) << "a million entries take some milliseconds to build: " << report;
}

TEST_P(MerrowWindow, BenchCreateEmptiesTheListFirstAndLeavesNoTree) {
  support::FormSession session(Form1, "dismiss\n");
  TForm1Peer peer(session.Form());
  peer.AddLine("left over");
  session.Form().bBenchCreate->Click();
  const std::vector<std::string> lines = session.ListLines();
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[0].substr(0, 10), "Search a: ");
  ExpectResetRoot(peer);
}

// Each allocation of a press of bCreateTree fails in turn: the handler ends, the application shows
// "Out of memory." and goes on, the next press lists a whole tree, and nothing is left behind.
TEST_P(MerrowWindow, OutOfMemoryDuringAPressShowsTheErrorAndTheNextPressWorks) {
  std::string script;
  for (int i = 0; i < 4000; ++i) {
    script += "dismiss\n";
  }
  support::FormSession session(Form1, script);
  TForm1Peer peer(session.Form());
  TForm1& form = session.Form();
  // Once unhindered, so that what the display keeps from a first listing is not counted.
  form.bCreateTree->Click();
  form.ListBox1->Clear();
  // And once failing, so that what the display keeps from a first error box is not counted either;
  // then unhindered again, for the root that merrow-plain keeps.
  {
    allocation::FailNth failure(1);
    form.bCreateTree->Click();
  }
  form.bCreateTree->Click();
  form.ListBox1->Clear();
  long failed = 0;
  for (long nth = 1;; ++nth) {
    const long live = allocation::Live();
    bool hit = false;
    {
      allocation::FailNth failure(nth);
      form.bCreateTree->Click();
      hit = failure.Failed();
    }
    if (!hit) {
      break;
    }
    ++failed;
    PressCreateAndExpectTheListing(session);
    ExpectResetRoot(peer);
    form.ListBox1->Clear();
    ASSERT_EQ(allocation::Live(), live) << "allocation " << nth << " failed, and the press leaked";
  }
  EXPECT_GT(failed, 300);
  ASSERT_LT(failed, 4000) << "more failures than the script dismisses";
  session.Run();
  const std::vector<nlohmann::json> messages = session.Events("message");
  ASSERT_EQ(messages.size(), static_cast<std::size_t>(failed + 1));
  for (const nlohmann::json& message : messages) {
    EXPECT_EQ(message.at("kind"), "error");
    EXPECT_EQ(message.at("text"), "Out of memory.");
    EXPECT_EQ(message.at("title"), std::string(Application->Title.View()));
  }
}

// An Exception that escapes the start is shown, here the second initialisation's.
TEST_P(MerrowWindow, ProgramEntryShowsAnExceptionThatEscapesTheStart) {
  support::FormSession session(Form1, "dismiss\nclose\n");
  EXPECT_EQ(ProgramEntry(), 1);
  ExitCode = 0;
  session.Run();
  const std::vector<nlohmann::json> messages = session.Events("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].at("kind"), "error");
  EXPECT_EQ(messages[0].at("text"), "The application is initialized already.");
}

// The programs the build installs load the component library and the system's calls as shared libraries.
TEST_P(MerrowWindow, ProgramsLoadTheSharedComponentLibrary) {
  const char* buildDir = std::getenv("VANTREL_BUILD_DIR");
  if (buildDir == nullptr) {
    GTEST_SKIP() << "VANTREL_BUILD_DIR is not set";
  }
  const std::string program(GetParam().program);
  for (const std::string& path :
       {std::string(buildDir) + "/bin/" + program, std::string(buildDir) + "/libexec/vantrel/" + program}) {
    const std::string dynamic = support::RunCommand("readelf -d '" + path + "'").text;
    EXPECT_NE(dynamic.find("Shared library: [libvantrel_components.so"), std::string::npos)
        << path << dynamic;
    EXPECT_NE(dynamic.find("Shared library: [libvantrel_system.so]"), std::string::npos) << path << dynamic;
  }
}

TEST_P(MerrowWindow, HeadlessTwinListsATreeAndEndsWhenClosed) {
  support::ExpectTwinListsATreeAndEndsWhenClosed(GetParam().program, GetParam().caption, RootLine());
}

INSTANTIATE_TEST_SUITE_P(Edition, MerrowWindow, testing::Values(Edition()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
