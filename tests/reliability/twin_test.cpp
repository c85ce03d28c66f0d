// The headless twins as the runner starts them: a bench press under the sanitizers of this build,
// presses with the address space really exhausted (no injector), bad input of every kind; and the
// runner's own reading of twins that die or write broken lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "edition_driver.h"
#include "suite/run/protocol_client.h"
#include "suite/util/latin1.h"
#include "tests/support/fake_twins.h"
#include "twins.h"

namespace reliability {

void PrintTo(const TwinUnderTest& twin, std::ostream* out) {
  *out << twin.edition.name;
}

namespace {

using nlohmann::json;

std::string TestName(std::string_view edition) {
  std::string name;
  for (const char c : edition) {
    name += c == '-' ? '_' : c;
  }
  return name;
}

// Skips a test whose twin is not there to be run; true when it may go on.
bool TwinBuilt(const TwinUnderTest& twin) {
  if (TwinPath(twin.edition).empty()) {
    return false;
  }
  return std::filesystem::exists(TwinPath(twin.edition));
}

// What one press showed, read until its reply; every message box is dismissed.
struct Pressed {
  std::vector<MessageBox> messages;
  std::string problem;  // empty when the press was answered
};

Pressed Press(RunningTwin& twin, std::string_view control) {
  Pressed pressed;
  twin.Send("press " + std::string(control) + "\n");
  for (;;) {
    const std::optional<json> line = twin.Next();
    if (!line) {
      pressed.problem = "no reply to the press: " + twin.Failure();
      return pressed;
    }
    if (line->value("event", "") == "message") {
      pressed.messages.push_back({line->value("kind", ""), suite::latin1Bytes(line->value("title", "")),
                                  suite::latin1Bytes(line->value("text", ""))});
      twin.Send("dismiss\n");
    } else if (line->value("ok", true) == false) {
      pressed.problem = "refused: " + line->dump();
      return pressed;
    } else if (line->value("reply", "") == "press") {
      return pressed;
    }
  }
}

std::optional<std::vector<std::string>> Read(RunningTwin& twin, std::string_view listBox) {
  twin.Send("read " + std::string(listBox) + "\n");
  const std::optional<json> line = twin.Next();
  if (!line || line->value("reply", "") != "read") {
    return std::nullopt;
  }
  return line->at("lines").get<std::vector<std::string>>();
}

std::string Close(RunningTwin& twin) {
  twin.Send("close\n");
  twin.EndInput();
  twin.Rest();
  return twin.Ended();
}

bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return false;
#endif
}

class Twin : public testing::TestWithParam<TwinUnderTest> {
 protected:
  void SetUp() override {
    if (!TwinBuilt(GetParam())) {
      GTEST_SKIP() << GetParam().edition.name << " is not built here";
    }
    ASSERT_FALSE(GetParam().outOfMemoryText.empty())
        << GetParam().edition.name << " has no entry in the table of twins (tests/reliability/twins.cpp)";
  }
};

// In the sanitized build every twin is sanitized too: a press that trips AddressSanitizer,
// UndefinedBehaviorSanitizer or LeakSanitizer ends the twin with an error status.
TEST_P(Twin, BenchPressEndsCleanly) {
  setenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1", 1);
  RunningTwin twin(TwinPath(GetParam().edition));
  ASSERT_TRUE(twin.Started()) << twin.StartFailure();
  ASSERT_TRUE(twin.Next()) << twin.Failure();
  const Pressed bench = Press(twin, GetParam().edition.benchButton);
  ASSERT_EQ(bench.problem, "");
  EXPECT_EQ(ReportProblem(bench.messages, GetParam().edition.format), "");
  const std::optional<std::vector<std::string>> lines = Read(twin, GetParam().edition.listBox);
  ASSERT_TRUE(lines);
  EXPECT_EQ(SearchLinesProblem(*lines), "");
  EXPECT_EQ(Close(twin), "") << twin.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(Editions, Twin, testing::ValuesIn(Twins()),
                         [](const auto& test) { return TestName(test.param.edition.name); });

// Address-space limits in MiB. `make oom-range` sets VANTREL_OOM_LIMITS to every one from 9 to 40.
std::vector<long> MemoryLimits() {
  std::vector<long> limits;
  if (const char* listed = std::getenv("VANTREL_OOM_LIMITS"); listed != nullptr) {
    for (std::string_view rest = listed; !rest.empty();) {
      const std::size_t comma = std::min(rest.find(','), rest.size());
      limits.push_back(std::atol(std::string(rest.substr(0, comma)).c_str()));
      rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    return limits;
  }
  return {9, 11, 13, 16, 24, 40};
}

struct LimitCase {
  TwinUnderTest twin;
  long mebibytes;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
  *out << c.twin.edition.name << " in " << c.mebibytes << " MiB";
}

std::vector<LimitCase> LimitCases() {
  std::vector<LimitCase> cases;
  for (const TwinUnderTest& twin : Twins()) {
    for (const long limit : MemoryLimits()) {
      cases.push_back({twin, limit});
    }
  }
  return cases;
}

class TwinInLimitedMemory : public testing::TestWithParam<LimitCase> {};

// With the address space limited, the tree of a bench press does not fit (or, under a higher limit,
// does): the twin shows the out-of-memory error (or the report), stays up, and then lists a create
// press's tree in the same process.
TEST_P(TwinInLimitedMemory, ReportsTheLackOfMemoryAndGoesOn) {
  const TwinUnderTest& under = GetParam().twin;
  if (Sanitized()) {
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
  }
  if (!TwinBuilt(under)) {
    GTEST_SKIP() << under.edition.name << " is not built here";
  }
  RunningTwin twin(TwinPath(under.edition), GetParam().mebibytes * 1024);
  ASSERT_TRUE(twin.Started()) << twin.StartFailure();
  const std::optional<json> ready = twin.Next();
  ASSERT_TRUE(ready) << twin.Failure() << "; " << twin.ErrorOutput();
  const Pressed bench = Press(twin, under.edition.benchButton);
  ASSERT_EQ(bench.problem, "") << twin.ErrorOutput();
  ASSERT_EQ(bench.messages.size(), 1u);
  if (bench.messages[0].kind == "error") {
    EXPECT_EQ(bench.messages[0].text, under.outOfMemoryText);
  } else {
    EXPECT_EQ(ReportProblem(bench.messages, under.edition.format), "");
  }
  std::printf("%s in %ld MiB: the bench press showed %s\n", std::string(under.edition.name).c_str(),
              GetParam().mebibytes, bench.messages[0].kind == "error" ? "the error" : "the report");
  const Pressed create = Press(twin, under.edition.createButton);
  ASSERT_EQ(create.problem, "") << twin.ErrorOutput();
  EXPECT_TRUE(create.messages.empty()) << create.messages.front().text;
  const std::optional<std::vector<std::string>> lines = Read(twin, under.edition.listBox);
  ASSERT_TRUE(lines) << twin.Failure();
  EXPECT_EQ(ListingProblem(*lines, under.rootLine, under.listSuffix), "");
  EXPECT_EQ(Close(twin), "") << twin.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(Editions, TwinInLimitedMemory, testing::ValuesIn(LimitCases()),
                         [](const auto& test) {
                           return TestName(test.param.twin.edition.name) + "_" +
                                  std::to_string(test.param.mebibytes) + "MiB";
                         });

// Bytes that are no command: every value, line feeds among them, from a fixed seed.
std::string Garbage(std::size_t size) {
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(generator() % 256);
  }
  return bytes;
}

struct BadInput {
  const char* name;
  std::string input;
  // Error lines at least; the twin must still answer a "controls" command after them unless the input
  // ends early.
  std::size_t errors;
  bool endsEarly = false;
};

std::vector<BadInput> BadInputs() {
  return {
      {"UnknownCommand", "frobnicate\nPRESS bCreateTree\n\n   \n", 4},
      {"UnknownControl", "press nosuch\nread nosuch\npress 99999\npress -1\npress 99999999999999999999\n", 5},
      {"WrongKind", "press ListBox1\nread bCreateTree\npress VTForm\n", 3},
      {"WrongWordCount", "press\nread\ncontrols now\nclose now\ndismiss please\npress a b\n", 6},
      {"DismissWithoutBox", "dismiss\n", 1},
      {"OverlongLine", std::string(3 << 20, 'x') + "\npress " + std::string(70000, 'b') + "\n", 2},
      {"NulBytes", std::string("press\0bCreateTree\n\0\0\0\nread\0\n", 28), 3},
      {"CarriageReturns", "controls\r\nfrob\r\r\n", 1},
      {"BinaryGarbage", Garbage(1 << 16) + "\n", 1},
      {"EndsMidCommand", "press bCreateTree", 0, true},
      {"EndsWithABoxOpen", "press bBenchCreate\n", 0, true},
      {"EndsAtOnce", "", 0, true},
  };
}

struct BadInputCase {
  TwinUnderTest twin;
  BadInput input;
};

void PrintTo(const BadInputCase& c, std::ostream* out) {
  *out << c.twin.edition.name << " " << c.input.name;
}

std::vector<BadInputCase> BadInputCases() {
  std::vector<BadInputCase> cases;
  for (const TwinUnderTest& twin : Twins()) {
    for (const BadInput& input : BadInputs()) {
      cases.push_back({twin, input});
    }
  }
  return cases;
}

class TwinOnBadInput : public testing::TestWithParam<BadInputCase> {};

// Every line the twin writes is a protocol line; bad commands get error lines; it goes on answering,
// and it ends with status 0 when its input ends, never hanging or crashing.
TEST_P(TwinOnBadInput, AnswersWithErrorLinesAndGoesOn) {
  const TwinUnderTest& under = GetParam().twin;
  if (!TwinBuilt(under)) {
    GTEST_SKIP() << under.edition.name << " is not built here";
  }
  const BadInput& bad = GetParam().input;
  RunningTwin twin(TwinPath(under.edition), std::nullopt, std::chrono::seconds(60));
  ASSERT_TRUE(twin.Started()) << twin.StartFailure();
  std::string input = bad.input;
  if (!bad.endsEarly) {
    input += "controls\n";
  }
  // Written beside the reading, since the twin's answers to a long input fill the pipe back.
  std::thread writer([&] {
    twin.Send(input);
    twin.EndInput();
  });
  std::size_t errors = 0;
  bool answered = false;
  for (;;) {
    const std::optional<json> line = twin.Next();
    if (!line) {
      EXPECT_EQ(twin.Failure(), "end of output");
      break;
    }
    if (line->value("ok", true) == false) {
      ++errors;
      EXPECT_TRUE(line->at("error").is_string()) << line->dump();
      EXPECT_LE(line->at("command").get<std::string>().size(), 65536u * 2);
    }
    answered = answered || line->value("reply", "") == "controls";
  }
  writer.join();
  EXPECT_GE(errors, bad.errors);
  if (!bad.endsEarly) {
    EXPECT_TRUE(answered) << "no answer to the command after the bad input";
  }
  EXPECT_EQ(twin.Ended(), "") << twin.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(Editions, TwinOnBadInput, testing::ValuesIn(BadInputCases()), [](const auto& test) {
  return TestName(test.param.twin.edition.name) + "_" + test.param.input.name;
});

// The runner, pressing a twin that dies or writes broken lines: the press fails with the cause.
struct BrokenTwin {
  const char* name;
  const char* script;  // after the ready line, on "press"
  const char* cause;   // the failure's cause begins with it
  // Short only where the twin hangs; the others end by themselves, however slowly a loaded machine
  // starts them.
  std::chrono::milliseconds timeout = std::chrono::seconds(20);
};

void PrintTo(const BrokenTwin& c, std::ostream* out) {
  *out << c.name;
}

class RunnerOnBrokenTwin : public testing::TestWithParam<BrokenTwin> {};

TEST_P(RunnerOnBrokenTwin, FailsThePressWithItsCause) {
  suite::testing::FakeTwinDir dir;
  dir.addScript("twin", std::string(R"(printf '%s\n' '{"event":"ready","window":"VTForm","caption":"x"}'
read -r press
)") + GetParam().script);
  const auto outcome = suite::press({.twin = dir.path() / "twin",
                                     .button = "bBenchCreate",
                                     .listBox = "ListBox1",
                                     .timeout = GetParam().timeout,
                                     .cpus = {}});
  ASSERT_TRUE(std::holds_alternative<suite::PressFailure>(outcome));
  EXPECT_TRUE(std::get<suite::PressFailure>(outcome).cause.starts_with(GetParam().cause))
      << std::get<suite::PressFailure>(outcome).cause;
}

INSTANTIATE_TEST_SUITE_P(
    Twins, RunnerOnBrokenTwin,
    testing::Values(BrokenTwin{"KilledMidPress", "kill -KILL $$\n", "killed by signal 9"},
                    BrokenTwin{"TruncatedLine",
                               R"(printf '{"event":"message","kind":"inf')"
                               "\n",
                               "printed what is not a protocol line: {\"event\":\"message\",\"kind\":\"inf"},
                    BrokenTwin{"TruncatedLineThenHangs",
                               R"(printf '{"event":"message","kind":"inf'; exec sleep 60)"
                               "\n",
                               "timed out after 2 s", std::chrono::seconds(2)},
                    BrokenTwin{"EnormousLine", "head -c 20000000 /dev/zero | tr '\\0' x; echo\n",
                               "printed an overlong line while awaiting the end of the press"},
                    BrokenTwin{"NulAfterALine",
                               R"(printf '{"reply":"press","ok":true}\000 and more\n')"
                               "\n",
                               "printed what is not a protocol line"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace reliability
