// vantrel/twin.h on string streams: the conversations of the protocol page, with a work whose fills
// can fail, and the bench press's passes.
#include "vantrel/twin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A root with one leaf per entry of the budget; a fill fails as asked.
struct FakeWork {
  // The two failures end in different boxes: the text of an ordinary exception is shown as it is,
  // while std::bad_alloc, though a std::exception too, must give the fixed text "Out of memory."
  enum class Failure { None, Exception, OutOfMemory };
  Failure failure = Failure::None;
  int entries = -1;  // -1: no tree
  int fills = 0;
  int releases = 0;

  // The count and the entries are set before the throw, so a failed fill leaves a tree behind, as
  // a real one may break off half built. The conversation test relies on this: entries gets back
  // to -1 only if release() runs after the failure as well.
  void fill(int budget) {
    ++fills;
    entries = budget;
    if (failure == Failure::Exception) {
      throw std::runtime_error("the tree broke");
    }
    if (failure == Failure::OutOfMemory) {
      throw std::bad_alloc();
    }
  }
  // Of the names the bench searches, a, ax, axv and axve, only the first is found, and only while
  // the tree has a leaf. The others give an empty path, so the list shows "Search ax: " with
  // nothing after it.
  std::string find(std::string_view name) const { return entries > 0 && name == "a" ? "C:\\a" : ""; }
  // Counts the call even when there is no tree, which lets a test see the release that comes
  // before the first pass.
  void release() {
    ++releases;
    entries = -1;
  }
  // Without a tree, entries is -1 and the loop does not run, so only the root line is added.
  void list(vantrel::ListBox& box) const {
    box.add("C: (LIST)");
    for (int i = 0; i < entries; ++i) {
      box.add("  a");
    }
  }
};

// The bench's times vary, the report's shape does not: each "LABEL: 12 ms" becomes "LABEL: N ms", and
// a trace reads as the count of its readings.
std::string WithoutTimes(std::string line) {
  if (line.starts_with(R"({"event":"trace",)")) {
    std::size_t readings = 0;
    // The opening brace in the pattern ties it to the first key of a reading, so doneNs and cpuNs
    // are not counted. Searching on from at + 1 steps past the match just found.
    for (auto at = line.find(R"({"ns":)"); at != std::string::npos; at = line.find(R"({"ns":)", at + 1)) {
      ++readings;
    }
    return "a trace of " + std::to_string(readings) + " readings";
  }
  // The report's line breaks are escaped in the JSON, so all four labels can stand in one output
  // line and each is looked for in turn.
  for (const std::string_view label : {"Construction: ", "Find: ", "Destruction: ", "Total: "}) {
    const auto at = line.find(label);
    if (at == std::string::npos) {
      continue;
    }
    // In "Total: 12 ms" the label takes 7 characters, so digits is 7 and end is 9, and the two
    // characters between them become N. A label with no digit after it, or with digits up to the
    // end of the line, is left alone.
    const auto digits = at + label.size();
    const auto end = line.find_first_not_of("0123456789", digits);
    if (end != std::string::npos && end > digits) {
      line.replace(digits, end - digits, "N");
    }
  }
  return line;
}

// Runs one whole conversation and returns its output lines with the times masked; the exit status
// comes back through the reference. The caption, budgets and passes set here replace the caller's,
// so only other options, such as button names, get through. The expected texts depend on these
// numbers: a listing has 2 leaves, and a bench of 2 passes lists 2 * 4 = 8 searches.
std::vector<std::string> Converse(FakeWork& work, const std::string& input, int& status,
                                  vantrel::TwinOptions options = {}) {
  options.caption = "fake";
  options.listingBudget = 2;
  options.benchBudget = 3;
  options.passes = 2;
  std::istringstream in(input);
  std::ostringstream out;
  status = vantrel::runTwin(work, options, in, out);
  std::vector<std::string> lines;
  std::istringstream written(out.str());
  for (std::string line; std::getline(written, line);) {
    lines.push_back(WithoutTimes(line));
  }
  return lines;
}

// The first line of each conversation; the test puts it before the case's own output, so the cases
// leave it out.
constexpr const char* kReady = R"({"event":"ready","window":"VTForm","caption":"fake"})";

struct Case {
  const char* name;
  std::string input;
  FakeWork::Failure failure;
  std::vector<std::string> output;  // after the ready event
};

// Test names and failures show the case's name.
void PrintTo(const Case& tested, std::ostream* out) {
  *out << tested.name;
}

class TwinConversation : public testing::TestWithParam<Case> {};

// Each case gets a fresh work, and status starts at -1 so that the 0 can only come from runTwin.
// The last check holds for failing fills too, which leave entries set when they throw.
TEST_P(TwinConversation, AnswersAsTheProtocolSays) {
  FakeWork work;
  work.failure = GetParam().failure;
  int status = -1;
  const auto lines = Converse(work, GetParam().input, status);
  std::vector<std::string> expected{kReady};
  expected.insert(expected.end(), GetParam().output.begin(), GetParam().output.end());
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(work.entries, -1) << "a tree outlived the twin";
}

// The tail of a message event, to be appended after its title, closing brace included. In the raw
// string \n is a backslash and an n, as JSON escapes it, so the event stays on one line.
const std::string kBenchReport =
    R"("text":"Construction: N ms\nFind: N ms\nDestruction: N ms\nTotal: N ms\n"})";
// Two passes: one reading at the start, six a pass, one at the end.
const std::string kBenchTrace = "a trace of 14 readings";

// The inputs also cover line forms: a CR LF end is accepted, and a line of blanks is refused but
// quoted unchanged. While a report is open, read works and press is refused, and the reply to the
// opening press comes after the box has closed. After close, the read still waiting in the input
// gets no reply. Texts holding (LIST) need the R"j( delimiter, because the )" after LIST would end
// a plain raw string.
INSTANTIATE_TEST_SUITE_P(
    Twin, TwinConversation,
    testing::Values(
        Case{"Listing",
             "press bCreateTree\nread ListBox1\r\nclose\n",
             FakeWork::Failure::None,
             {R"({"reply":"press","ok":true,"control":"bCreateTree"})",
              R"j({"reply":"read","ok":true,"control":"ListBox1","lines":["C: (LIST)","  a","  a"]})j",
              R"({"reply":"close","ok":true})"}},
        Case{"Refusals",
             " \t\njump\npress\nclose now\npress ListBox1\nread bBenchCreate\nread 1003\npress "
             "Nothing\ndismiss\n",
             FakeWork::Failure::None,
             {R"({"ok":false,"command":" \t","error":"empty command"})",
              R"({"ok":false,"command":"jump","error":"unknown command jump"})",
              R"({"ok":false,"command":"press","error":"press takes one control"})",
              R"({"ok":false,"command":"close now","error":"close takes no argument"})",
              R"({"ok":false,"command":"press ListBox1","error":"ListBox1 is not a button"})",
              R"({"ok":false,"command":"read bBenchCreate","error":"bBenchCreate is not a list box"})",
              R"({"ok":false,"command":"read 1003","error":"no control with id 1003"})",
              R"({"ok":false,"command":"press Nothing","error":"no control named Nothing"})",
              R"({"ok":false,"command":"dismiss","error":"no message box is open"})"}},
        Case{
            "AReportIsModal",
            "press bBenchCreate\npress bCreateTree\nread ListBox1\ndismiss\nclose\n",
            FakeWork::Failure::None,
            {kBenchTrace, R"({"event":"message","kind":"information","title":"fake",)" + kBenchReport,
             R"({"ok":false,"command":"press bCreateTree","error":"a message box is open"})",
             R"({"reply":"read","ok":true,"control":"ListBox1","lines":["Search a: C:\\a","Search ax: ",)"
             R"("Search axv: ","Search axve: ","Search a: C:\\a","Search ax: ","Search axv: ","Search axve: "]})",
             R"({"reply":"dismiss","ok":true})", R"({"reply":"press","ok":true,"control":"bBenchCreate"})",
             R"({"reply":"close","ok":true})"}},
        // The box closes at once and the press still ends with its reply.
        Case{"CloseWhileTheReportIsOpen",
             "press bBenchCreate\nclose\nread ListBox1\n",
             FakeWork::Failure::None,
             {kBenchTrace, R"({"event":"message","kind":"information","title":"fake",)" + kBenchReport,
              R"({"reply":"close","ok":true})", R"({"reply":"press","ok":true,"control":"bBenchCreate"})"}},
        Case{"InputEndsWhileTheReportIsOpen",
             "press bBenchCreate\n",
             FakeWork::Failure::None,
             {kBenchTrace, R"({"event":"message","kind":"information","title":"fake",)" + kBenchReport,
              R"({"reply":"press","ok":true,"control":"bBenchCreate"})"}},
        Case{"AFailingFillShowsAnError",
             "press bBenchCreate\ndismiss\nclose\n",
             FakeWork::Failure::Exception,
             {R"({"event":"message","kind":"error","title":"fake","text":"the tree broke"})",
              R"({"reply":"dismiss","ok":true})", R"({"reply":"press","ok":true,"control":"bBenchCreate"})",
              R"({"reply":"close","ok":true})"}},
        Case{"RunningOutOfMemoryShowsAnError",
             "press bCreateTree\ndismiss\nclose\n",
             FakeWork::Failure::OutOfMemory,
             {R"({"event":"message","kind":"error","title":"fake","text":"Out of memory."})",
              R"({"reply":"dismiss","ok":true})", R"({"reply":"press","ok":true,"control":"bCreateTree"})",
              R"({"reply":"close","ok":true})"}}),
    [](const testing::TestParamInfo<Case>& tested) { return std::string(tested.param.name); });

// The 4464 bytes past the limit are dropped with their line rather than taken as another command:
// the output is just the ready event, one refusal quoting the first 65536 bytes, and the reply to
// close.
TEST(Twin, RefusesAnOverlongLineAndQuotesItsStart) {
  FakeWork work;
  int status = -1;
  const auto lines = Converse(work, std::string(70000, 'x') + "\nclose\n", status);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], R"({"ok":false,"command":")" + std::string(65536, 'x') +
                          R"(","error":"command longer than 65536 bytes"})");
  EXPECT_EQ(lines[2], R"({"reply":"close","ok":true})");
}

// The byte E9 is read as code point U+00E9 and written as the UTF-8 pair C3 A9, so the output is
// valid JSON. The quote and the control byte 01 are escaped, both in the quoted command and in the
// error text.
TEST(Twin, WritesEightBitTextsAsTheirCodePoints) {
  FakeWork work;
  int status = -1;
  const auto lines = Converse(work, "read \xE9\"\x01\nclose\n", status);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1],
            "{\"ok\":false,\"command\":\"read \xC3\xA9\\\"\\u0001\",\"error\":\"no control named "
            "\xC3\xA9\\\"\\u0001\"}");
}

TEST(Twin, ListsTheControlsByTheNamesItIsGiven) {
  FakeWork work;
  int status = -1;
  vantrel::TwinOptions options;
  // Converse keeps this option. The new name has to work in both places, in the control list and
  // as the argument of press, while the button's caption stays the same.
  options.benchButton = "Bench";
  const auto lines = Converse(work, "controls\npress Bench\ndismiss\nclose\n", status, options);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(
      lines[1].find(R"({"name":"Bench","class":"TButton","kind":"button","id":0,)"
                    R"j("caption":"bBenchCreate (1 Mio Calls)","left":16,"top":48,"width":185,"height":25,)j"
                    R"("tabOrder":1})"),
      std::string::npos)
      << lines[1];
  EXPECT_EQ(lines.back(), R"({"reply":"close","ok":true})");
}

// Ten passes of four searches give the 40 lines. As the first of them is a search result, the line
// put in beforehand was cleared and not added to.
TEST(Twin, BenchPassesFillAndReleaseEachTreeAndTimeThem) {
  FakeWork work;
  vantrel::ListBox box;
  box.add("left over");
  const auto times = vantrel::benchPasses(work, box, 10, 100);
  EXPECT_EQ(work.fills, 10);
  // Once before the first pass, then once per pass.
  EXPECT_EQ(work.releases, 11);
  EXPECT_EQ(box.lines().size(), 40u);
  EXPECT_EQ(box.lines().front(), "Search a: C:\\a");
  // The slack of 2 lets the three parts add up to slightly more than the total, as separately
  // rounded figures can.
  EXPECT_GE(times.total + 2, times.construction + times.find + times.destruction);
}

// Each reading of the bench's clock, in order: the steady clock's nanoseconds as it was read, and again
// once the process's counters were read, which only go up.
TEST(Twin, TheBenchPressWritesItsTraceBeforeItsReport) {
  FakeWork work;
  vantrel::ListBox box;
  vantrel::ClockTrace trace;
  const auto before = std::chrono::steady_clock::now();
  vantrel::benchPasses(work, box, 3, 100, &trace);
  const auto after = std::chrono::steady_clock::now();
  const auto& readings = trace.readings();
  // One reading at the start, six for each of the 3 passes and one at the end make 20.
  ASSERT_EQ(readings.size(), 2u + 6u * 3u);
  const auto ns = [](std::chrono::steady_clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
  };
  // All these times come from the steady clock, which never goes back, so the trace must lie
  // between the two times taken around the call.
  EXPECT_GE(readings.front().ns, ns(before));
  EXPECT_LE(readings.back().doneNs, ns(after));
  for (std::size_t i = 0; i < readings.size(); ++i) {
    EXPECT_TRUE(readings[i].counted);
    EXPECT_LE(readings[i].ns, readings[i].doneNs);
    // The first reading has none before it to compare with. From the second on, a reading may not
    // start before the previous one has finished reading its counters.
    if (i > 0) {
      EXPECT_GE(readings[i].ns, readings[i - 1].doneNs);
      EXPECT_GE(readings[i].cpuNs, readings[i - 1].cpuNs);
      EXPECT_GE(readings[i].faults, readings[i - 1].faults);
      EXPECT_GE(readings[i].switches, readings[i - 1].switches);
    }
  }
  EXPECT_GT(readings.back().cpuNs, 0);

  // The second half goes through runTwin, to see the trace as it is written: one line of its own,
  // ahead of the message event that opens the report.
  std::istringstream in("press bBenchCreate\ndismiss\nclose\n");
  std::ostringstream out;
  vantrel::TwinOptions options;
  options.passes = 1;
  options.benchBudget = 2;
  EXPECT_EQ(vantrel::runTwin(work, options, in, out), 0);
  const std::string written = out.str();
  const auto traceAt = written.find(R"({"event":"trace","readings":[{"ns":)");
  // Has to stop the test here, since substr throws when its start is npos.
  ASSERT_NE(traceAt, std::string::npos) << written;
  EXPECT_LT(traceAt, written.find(R"({"event":"message")"));
  // Cut down to the trace's own line, so that the keys looked for below cannot be found in another
  // event.
  const std::string line = written.substr(traceAt, written.find('\n', traceAt) - traceAt);
  EXPECT_NE(line.find(R"(,"doneNs":)"), std::string::npos) << line;
  EXPECT_NE(line.find(R"(,"cpuNs":)"), std::string::npos) << line;
  EXPECT_NE(line.find(R"(,"faults":)"), std::string::npos) << line;
  EXPECT_NE(line.find(R"(,"switches":)"), std::string::npos) << line;
}

// The parts add up to 1006 and the total is 1010: the total is printed as given, not worked out
// from the parts.
TEST(Twin, PlainReportHasItsFourLines) {
  EXPECT_EQ(vantrel::plainReport({.construction = 171, .find = 693, .destruction = 142, .total = 1010}),
            "Construction: 171 ms\nFind: 693 ms\nDestruction: 142 ms\nTotal: 1010 ms\n");
}

}  // namespace
