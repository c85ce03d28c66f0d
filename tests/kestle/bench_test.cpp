// The two handlers through the headless display, and the report's time format.
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/application.h"
#include "kestle/dialog_peer.h"
#include "system/timer.h"
#include "tests/support/dialog_session.h"
#include "tests/support/frozen_calendar.h"
#include "tests/support/protocol_lines.h"
#include "tree_model.h"

namespace {

struct MillisCase {
  DWORD ms;
  const char* text;
};

TEST(KestleBench, FormatMillisWritesHoursMinutesSecondsMilliseconds) {
  const MillisCase cases[] = {
      {0, "00:00:00.000"},
      {999, "00:00:00.999"},
      {1000, "00:00:01.000"},
      {3600000 + 2 * 60000 + 3 * 1000 + 4, "01:02:03.004"},
      {25 * 3600000 + 60000 + 1000 + 1, "25:01:01.001"},  // hours are not wrapped at 24
      {4294967295u, "1193:02:47.295"},
  };
  for (const MillisCase& c : cases) {
    EXPECT_EQ(std::string(CVantrelDlg::FormatMillis(c.ms).View()), c.text) << c.ms;
  }
}

const char* const kLabels[] = {"Search a: ", "Search ax: ", "Search axv: ", "Search axve: "};
const char* const kNames[] = {"a", "ax", "axv", "axve"};

// A time as FormatMillis writes it: at least two digits of hours, then "MM:SS.mmm".
bool IsTime(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon < 2 || text.size() != colon + 10) {
    return false;
  }
  const std::string shape = "0:00:00.000";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char expected = i < colon ? '0' : shape[i - colon + 1];
    const bool digit = expected == '0';
    if (digit ? (text[i] < '0' || text[i] > '9') : text[i] != expected) {
      return false;
    }
  }
  return true;
}

// The report's four lines: labels, tabs, times; no line feed at the end.
bool IsReport(const std::string& report) {
  const char* const labels[] = {"Time:\t\t", "for Construction:\t", "for Destruction:\t", "for Find:\t\t"};
  std::size_t at = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string label = labels[i];
    if (report.compare(at, label.size(), label) != 0) {
      return false;
    }
    at += label.size();
    const std::size_t end = i < 3 ? report.find('\n', at) : report.size();
    if (end == std::string::npos || !IsTime(report.substr(at, end - at))) {
      return false;
    }
    at = end + 1;
  }
  return true;
}

TEST(KestleBench, ReportShapeIsCheckedExactly) {
  EXPECT_TRUE(
      IsReport("Time:\t\t00:00:01.320\nfor Construction:\t00:00:00.480\nfor Destruction:\t"
               "00:00:00.126\nfor Find:\t\t123:00:00.714"));
  for (const char* wrong : {"Time:\t\t00:00:01.320\nfor Construction:\t00:00:00.480\nfor Destruction:\t"
                            "00:00:00.126\nfor Find:\t\t00:00:00.714\n",
                            "Time:\t00:00:01.320\nfor Construction:\t00:00:00.480\nfor Destruction:\t"
                            "00:00:00.126\nfor Find:\t\t00:00:00.714",
                            "Time:\t\t0:00:01.320\nfor Construction:\t00:00:00.480\nfor Destruction:\t"
                            "00:00:00.126\nfor Find:\t\t00:00:00.714"}) {
    EXPECT_FALSE(IsReport(wrong)) << wrong;
  }
}

// With the calendar held at one second, every pass builds the same tree: its four search lines, ten
// times. The list box is emptied first; the report is shown last; no tree is left.
TEST(KestleBench, BenchCreateWritesFortySearchLinesAndReportsFourTimes) {
  const std::time_t second = 1700001000;
  std::vector<std::string> expected;
  {
    support::DialogSession model;
    CVantrelDlgPeer peer(model.Dialog());
    const calendar::Freeze frozen(second);
    peer.FillTree(100000);
    std::vector<std::string> pass;
    for (int i = 0; i < 4; ++i) {
      pass.push_back(kLabels[i] + std::string(peer.FindPath(peer.Root(), kNames[i]).View()));
    }
    peer.ResetRoot();
    for (int i = 0; i < 10; ++i) {
      expected.insert(expected.end(), pass.begin(), pass.end());
    }
  }
  support::DialogSession session("press 1006\ndismiss\nread 1003\nclose\n");
  CVantrelDlgPeer peer(session.Dialog());
  session.Dialog().AddLine("a line from before");
  const calendar::Freeze frozen(second);
  session.Run();

  const std::vector<nlohmann::json> reads = session.Replies("read");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(support::ReadLines(reads[0]), expected);
  const std::vector<nlohmann::json> messages = session.Events("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].at("kind"), "information");
  EXPECT_EQ(messages[0].at("title"), std::string(framework::GetApplication()->Name().View()));
  const std::string report = messages[0].at("text");
  EXPECT_TRUE(IsReport(report)) << report;
  EXPECT_EQ(peer.Root(), nullptr);
}

// Found or not, each search gives its line; a name not in the tree the label alone.
TEST(KestleBench, SearchLinesOfAMissingNameAreTheLabelAlone) {
  support::DialogSession session("dismiss\n");
  CVantrelDlgPeer peer(session.Dialog());
  // A second whose tree lacks "axve".
  std::time_t second = 1700002000;
  for (;; ++second) {
    const calendar::Freeze frozen(second);
    peer.FillTree(100000);
    const bool missing = peer.Root()->Find("axve") == nullptr;
    peer.ResetRoot();
    if (missing) {
      break;
    }
  }
  const calendar::Freeze frozen(second);
  peer.OnBenchCreate();
  const std::vector<std::string> lines = session.ListLines();
  ASSERT_EQ(lines.size(), 40u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind(kLabels[i % 4], 0), 0u) << lines[i];
    if (i % 4 == 3) {
      EXPECT_EQ(lines[i], "Search axve: ");
    } else if (lines[i].size() > std::string(kLabels[i % 4]).size()) {
      EXPECT_EQ(lines[i].substr(std::string(kLabels[i % 4]).size(), 3), "C:\\") << lines[i];
    }
  }
}

// A press of "bCreateTree (100 Entries)" after a run replaces its lines; each press empties the list box
// first, so two presses give two independent listings.
TEST(KestleBench, CreateTreeListsAFreshTreeEachTime) {
  support::DialogSession session(
      "press 1006\ndismiss\npress 1005\nread 1003\npress 1005\nread 1003\nclose\n");
  const calendar::Freeze frozen(1700003000);
  session.Run();
  const std::vector<nlohmann::json> reads = session.Replies("read");
  ASSERT_EQ(reads.size(), 2u);
  const std::vector<std::string> expected = FillModel(1700003000u, 100).listing;
  EXPECT_EQ(support::ReadLines(reads[0]), expected);
  EXPECT_EQ(support::ReadLines(reads[1]), expected);
  EXPECT_EQ(support::ReadLines(reads[0]).front(), "C: (LIST)");
}

TEST(KestleBench, CreateTreeLeavesNoTree) {
  support::DialogSession session;
  CVantrelDlgPeer peer(session.Dialog());
  peer.OnCreateTree();
  EXPECT_EQ(peer.Root(), nullptr);
  EXPECT_GE(session.ListLines().size(), 101u);
}

}  // namespace
