// The command line under faults: texts that are not UTF-8, exports that cannot be made, files that are no
// export, and exceptions that would otherwise end the program.
#include "suite/cli/command_line.h"
#include "suite/cli/export_targets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "suite/export/bench_json.h"
#include "tests/support/fake_twins.h"
#include "tests/support/vantrel_run.h"

namespace suite {
namespace {

using nlohmann::json;
using testing::Behaviour;
using testing::FakeTwinDir;
using testing::runVantrel;

// A file that is missing or is no JSON makes parse throw, which fails the test that called it.
json readJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

// guarded runs the command's body and turns whatever it throws into one line on err and a failure
// status. The three cases are an exception with a text of its own, one whose text holds bytes
// unfit for a terminal line, and a thrown int, which a handler for std::exception would not catch.
TEST(Guarded, AnExceptionIsOneLineAndStatusOneAndKeepsWhatWasPrinted) {
  const struct {
    const char* name;
    std::function<void()> fault;
    // All that err may hold. The line break inside the second message must come out as \x0A, or
    // the fault would take two lines.
    std::string line;
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "vantrel: out of memory\n"},
      {"a fault with Latin-1 and a line break",
       [] { throw std::runtime_error("invalid byte \xF6\nat index 3"); },
       "vantrel: invalid byte \\xF6\\x0Aat index 3\n"},
      {"something that is no exception", [] { throw 42; },
       "vantrel: an unexpected fault ended the command\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = guarded(
        [&] {
          // Printed before the fault, to show that output already made is not lost.
          out << "the summary\n";
          c.fault();
          // Not reached, but it gives the lambda the int result that guarded returns as the
          // status.
          return 0;
        },
        out, err);
    EXPECT_EQ(status, kExitFailure) << c.name;
    EXPECT_EQ(out.str(), "the summary\n") << c.name;
    EXPECT_EQ(err.str(), c.line) << c.name;
  }
}

TEST(Exports, AnExportThatFailsToBeMadeLeavesTheOthersWhole) {
  FakeTwinDir dir;
  const auto first = dir.path() / "a.json";
  const auto second = dir.path() / "b.md";
  // Each target is an option with its path, and write finds the target again by the option's name.
  ExportTargets exports({{"--export-json", first.string()}, {"--export-markdown", second.string()}});
  std::ostringstream out;
  std::ostringstream err;
  // Half made when it fails: what it wrote goes with its temporary file.
  exports.write(
      "--export-json",
      [](std::ostream& file) {
        file << "{\"half\": ";
        throw std::bad_alloc();
      },
      out, err);
  // The second export is written after the first has failed: one failure neither stops the others
  // nor throws out of write.
  exports.write(
      "--export-markdown", [](std::ostream& file) { file << "# whole\n"; }, out, err);
  // The line names the option, and there is just one, as the second export has nothing to report.
  EXPECT_EQ(err.str(), "vantrel: cannot write --export-json: out of memory\n");
  // Stays false although the later export succeeded, so the command can still end with a failure
  // status.
  EXPECT_FALSE(exports.allWritten());
  EXPECT_FALSE(std::filesystem::exists(first));
  // One entry in the folder, b.md: neither a.json nor the temporary file of the failed export is
  // left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  std::ifstream in(second);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "# whole\n");
}

// Sets an environment variable for the life of the object.
class ScopedVariable {
 public:
  // The old value is copied into a string before setenv runs, as the pointer from getenv may not
  // outlive that call. The name is kept as a pointer, so it must live as long as the object; a
  // literal does.
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name); old != nullptr) {
      old_ = old;
    }
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    // A variable that was not set is removed again, since an empty value is not the same as none.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, and perhaps too early.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  // Empty when the variable was not set before.
  std::optional<std::string> old_;
};

// Three twins run once each: one succeeds from a folder with a Latin-1 name, one shows an error
// box, and one dies with Latin-1 on its error output. JSON must be UTF-8, so a single raw byte
// from any of these texts could spoil the whole export.
TEST(Latin1, PathsBoxesAndErrorLinesReachTheExportAsUtf8) {
  FakeTwinDir dir;
  // A folder named in Latin-1, as an older system may have made it.
  const auto twins = dir.path() / "caf\xE9";
  std::filesystem::create_directory(twins);
  const auto report = testing::ostraReport("00:00:010", "00:00:005", "00:00:001", "00:00:002");
  {
    // The fake twin is made in a folder of its own and then copied into the one with the Latin-1
    // name.
    FakeTwinDir source;
    source.add("ostra-oop", Behaviour::shows(report));
    std::filesystem::copy_file(source.path() / "ostra-oop", twins / "ostra-oop");
  }
  std::ofstream(twins / "ostra-plain") << R"(#!/bin/sh
printf '%s\n' '{"event":"ready"}'
read -r press
printf '%s\n' '{"event":"message","kind":"error","title":"Vantrel","text":"Speicher ersch\u00f6pft."}'
read -r dismiss
printf '%s\n' '{"reply":"press","ok":true}'
read -r list
printf '%s\n' '{"reply":"read","ok":true,"lines":[]}'
read -r close
)";
  // The shell's printf turns the octal \366 into the byte F6. The twin ends with status 3 before
  // it has said it is ready.
  std::ofstream(twins / "merrow-oop") << "#!/bin/sh\nprintf 'Fehler: ersch\\366pft\\n' >&2\nexit 3\n";
  // The files written by the streams above are not executable until this is set.
  for (const char* twin : {"ostra-plain", "merrow-oop"}) {
    std::filesystem::permissions(twins / twin, std::filesystem::perms::owner_all);
  }
  // Each twin inherits it; the loader only warns of a library it cannot find.
  const ScopedVariable preload("LD_PRELOAD", "/nonexistent/caf\xE9.so");
  const auto exported = dir.path() / "bench.json";
  // No warm-up and one run, so each twin's only run is the measured "run 1".
  const auto outcome =
      runVantrel({"--twin-dir", twins.string(), "bench", "ostra-oop", "ostra-plain", "merrow-oop", "--runs",
                  "1", "--warmup", "0", "--quiet", "--export-json", exported.string()});
  // Two of the three twins failed, hence the status; the export is written all the same and read
  // below.
  EXPECT_EQ(outcome.status, kExitFailure) << outcome.err;
  EXPECT_NE(outcome.out.find("ostra-plain run 1: showed an error: Speicher ersch\xC3\xB6pft.\n"),
            std::string::npos)
      << outcome.out;
  // A twin's own error output is bytes of no known encoding: what is not UTF-8 in it is shown escaped.
  EXPECT_NE(outcome.out.find("its last error output: Fehler: ersch\\xF6pft\n"), std::string::npos)
      << outcome.out;
  const auto file = readJson(exported);
  // The byte E9 of the path has become C3 A9: a path is converted to UTF-8, unlike a twin's error
  // output, which is escaped.
  EXPECT_EQ(file["context"]["build"]["ld_preload"], "/nonexistent/caf\xC3\xA9.so");
  std::vector<std::string> errors;
  for (const auto& one : file["runs"]) {
    // The error of a run that succeeded is null, and get<std::string> would throw on it.
    errors.push_back(one["error"].is_null() ? "" : one["error"].get<std::string>());
  }
  EXPECT_NE(std::ranges::find(errors, "showed an error: Speicher ersch\xC3\xB6pft."), errors.end());
}

// A bench export of one run of an Ostra edition named `command`, as the bench writes it.
json exportOf(const std::string& command, const std::string& date) {
  BenchResult result;
  // The name goes in unchecked, so a caller can put control characters into the file.
  result.settings.rows = {benchRow(Edition{command, "ostra", "oop", ReportFormat::MinutesSeconds})};
  result.settings.runs = 1;
  result.rounds = 1;
  RunRecord one;
  // In the order total, construction, destruction, find.
  one.phases = {10, 5, 1, 2};
  one.wallSeconds = 0.02;
  one.exitCode = 0;
  result.runs.push_back(one);
  MachineContext context;
  context.date = date;
  return benchJson(result, context);
}

TEST(Compare, NamesAndDatesFromTheFilesArePrintedWithTheirControlCharactersEscaped) {
  FakeTwinDir dir;
  const auto old = dir.path() / "old.json";
  const auto now = dir.path() / "new.json";
  // Terminal sequences that set the window's title and clear the screen, then a line break that
  // would begin a row of its own. dump writes them as JSON escapes, so the file is valid and the
  // characters return only when it is read.
  const std::string name = "ostra-oop\x1B]0;owned\x07\x1B[2J\nfake row";
  std::ofstream(old) << exportOf(name, "2026-12-24\x1B[31m").dump();
  // The same name in both files, so that the two rows are matched and the name is printed in the
  // table.
  std::ofstream(now) << exportOf(name, "2026-12-25").dump();
  const auto outcome = runVantrel({"compare", old.string(), now.string()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out.find('\x1B'), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.out.find('\x07'), std::string::npos) << outcome.out;
  // Escaped, not dropped: the reader still sees what the file holds, and the line break cannot
  // start a false row.
  EXPECT_NE(outcome.out.find("ostra-oop\\x1B]0;owned\\x07\\x1B[2J\\x0Afake row"), std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("(2026-12-24\\x1B[31m)"), std::string::npos) << outcome.out;
}

TEST(Baseline, OfTheWrongTypesOrTooDeepIsOneLineNamingTheFieldAndStatusTwo) {
  FakeTwinDir dir;
  dir.add("ostra-oop",
          Behaviour::shows(testing::ostraReport("00:00:010", "00:00:005", "00:00:001", "00:00:002")));
  const auto file = dir.path() / "old.json";
  // 4294967298 is 2^32 + 2, which cut to 32 bits would pass as version 2, the version the other
  // cases use. The million brackets must be refused by their depth, before a parser or destructor
  // that recurses could run out of stack.
  const struct {
    const char* name;
    std::string text;
    std::string named;
  } cases[] = {
      {"context a number", R"({"schema_version":2,"context":5,"results":[]})",
       "is not a vantrel bench export: its \"context\" is not an object"},
      {"date a number", R"({"schema_version":2,"context":{"date":5},"results":[]})",
       "is not a vantrel bench export: its \"context.date\" is not a text"},
      {"schema version past 32 bits", R"({"schema_version":4294967298,"results":[]})",
       "is of schema version 4294967298, which this vantrel does not know"},
      {"a million deep",
       R"({"schema_version":2,"results":[],"context":)" + std::string(1000000, '[') +
           std::string(1000000, ']') + "}",
       "nests deeper than 16 levels"},
  };
  for (const auto& c : cases) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the command reads it. Opening it again empties it for the next case.
    std::ofstream(file) << c.text;
    // The same file stands on both sides of compare, and still only one line is printed.
    for (const auto& arguments : {std::vector<std::string>{"compare", file.string(), file.string()},
                                  std::vector<std::string>{"--twin-dir", dir.path().string(), "bench",
                                                           "ostra-oop", "--baseline", file.string()}}) {
      const auto outcome = runVantrel(arguments);
      EXPECT_EQ(outcome.status, kExitUsage) << c.name << ": " << arguments.front();
      EXPECT_EQ(outcome.err, "vantrel: " + file.string() + " " + c.named + "\n") << c.name;
    }
  }
}

// compare, --baseline and report read a bench with one reader: a file that one refuses, each refuses with
// the same line and status 2, and nothing is written.
TEST(SavedBench, CompareBaselineAndReportRefuseTheSameFilesAlike) {
  FakeTwinDir dir;
  dir.add("ostra-oop",
          Behaviour::shows(testing::ostraReport("00:00:010", "00:00:005", "00:00:001", "00:00:002")));
  const auto file = dir.path() / "bench.json";
  const auto good = dir.path() / "good.json";
  std::ofstream(good) << exportOf("ostra-oop", "2026-12-24").dump();
  // A valid export with one field replaced, found by its JSON pointer, so that this field is the
  // only cause for refusing the file.
  const auto changed = [](const char* pointer, json value) {
    auto out = exportOf("ostra-oop", "2026-12-24");
    out[json::json_pointer(pointer)] = std::move(value);
    return out.dump();
  };
  const std::string notAnExport = "is not a vantrel bench export: ";
  // Versions 0 and 5 lie on either side of the known ones, and 4294967299 is 2^32 + 3, which cut
  // to 32 bits would read as 3. The measurements are refused with the path of the field, down to
  // the index of the run.
  const struct {
    const char* name;
    std::string text;
    std::string cause;
  } cases[] = {
      {"version 0", changed("/schema_version", 0),
       "is of schema version 0, which this vantrel does not know"},
      {"version 5", changed("/schema_version", 5),
       "is of schema version 5, which this vantrel does not know"},
      {"version past 32 bits", changed("/schema_version", 4294967299u),
       "is of schema version 4294967299, which this vantrel does not know"},
      {"version -1", changed("/schema_version", -1),
       "is of schema version -1, which this vantrel does not know"},
      {"version a text", changed("/schema_version", "3"),
       notAnExport + "its \"schema_version\" is \"3\", which is not a whole number"},
      {"a negative wall time", changed("/runs/0/wall_s", -1),
       notAnExport + "its \"runs[0].wall_s\" is -1, which is no time or size measured"},
      {"a negative phase", changed("/runs/0/report_ms/construction", -24),
       notAnExport + "its \"runs[0].report_ms.construction\" is -24, which is no time or size measured"},
      {"a peak beyond any memory", changed("/runs/0/peak_rss_kib", 1e30),
       notAnExport + "its \"runs[0].peak_rss_kib\" is 1e+30, which is no time or size measured"},
  };
  const auto html = dir.path() / "report.html";
  for (const auto& c : cases) {
    std::ofstream(file) << c.text;
    // The bad file stands first, second, as the baseline and alone. The line must name it in each
    // place, even when the good file is read before it.
    for (const auto& arguments :
         {std::vector<std::string>{"compare", file.string(), good.string()},
          std::vector<std::string>{"compare", good.string(), file.string()},
          std::vector<std::string>{"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--runs", "1",
                                   "--baseline", file.string()},
          std::vector<std::string>{"report", file.string(), "--export-html", html.string()}}) {
      const auto outcome = runVantrel(arguments);
      EXPECT_EQ(outcome.status, kExitUsage) << c.name << ": " << arguments.front();
      // Nothing on out, from bench either: the baseline is refused before any result is printed.
      EXPECT_EQ(outcome.out, "") << c.name << ": " << arguments.front();
      EXPECT_EQ(outcome.err, "vantrel: " + file.string() + " " + c.cause + "\n") << c.name;
    }
    // report must refuse the file before it creates its output.
    EXPECT_FALSE(std::filesystem::exists(html)) << c.name;
  }
}

}  // namespace
}  // namespace suite
