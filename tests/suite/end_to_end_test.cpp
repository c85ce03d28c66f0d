// The runner against the real twins of this build, as a user starts it.
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "suite/editions/allocators.h"
#include "suite/editions/editions.h"
#include "suite/run/allocator_libraries.h"
#include "suite/run/callgrind.h"
#include "suite/system/loader_folders.h"
#include "suite/system/machine.h"
#include "suite/system/processors.h"
#include "suite/system/program_lookup.h"

namespace suite {

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into an unnamed
// namespace, so this one stands in suite itself. It lets a failing parameterised test show the
// edition's name as its parameter.
void PrintTo(const Edition& edition, std::ostream* out) {
  *out << edition.name;
}

namespace {

// An unset variable becomes an empty path, and the tests take that as the sign to skip. They have
// to ask before they append to it, for an empty path with "bin/vantrel" appended would be looked
// up from the current folder.
std::filesystem::path buildDir() {
  const char* dir = std::getenv("VANTREL_BUILD_DIR");
  return dir == nullptr ? std::filesystem::path() : std::filesystem::path(dir);
}

// One test body runs once per edition. vantrel() and outputJson() work as a pair through output_:
// the first fills the file, the second reads what the latest call left there.
class EndToEnd : public ::testing::TestWithParam<Edition> {
 protected:
  // A skip here leaves out the test body, but TearDown still runs. The build folder is checked
  // before the twin because the twin's path is built from it.
  void SetUp() override {
    if (buildDir().empty()) {
      GTEST_SKIP() << "VANTREL_BUILD_DIR is not set";
    }
    if (!std::filesystem::exists(buildDir() / "libexec/vantrel" / GetParam().name)) {
      GTEST_SKIP() << GetParam().name << " is not built";
    }
    // A twin that is not built is a skip, but a build that has the twin and lacks the runner is a
    // failure.
    ASSERT_TRUE(std::filesystem::exists(buildDir() / "bin/vantrel"));
    // The edition's name and the process id keep the file apart from those of other editions and
    // of other test processes running at the same time.
    output_ = std::filesystem::temp_directory_path() /
              ("vantrel-e2e-" + std::string(GetParam().name) + "-" + std::to_string(getpid()));
  }
  void TearDown() override {
    // After a skip output_ is still empty, and a test may have written no file. The overload with
    // an error code reports a failed removal there instead of throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove(output_, ignored);
  }

  // Runs vantrel with `arguments`, its standard output to output_; the exit status.
  int vantrel(const std::string& arguments) const {
    // The shell splits `arguments` into words, so one string can carry a command and its options.
    // The redirection empties output_ first: after two calls only the second one's output is left.
    // Standard error is not caught.
    const auto command = (buildDir() / "bin/vantrel").string() + " " + arguments + " > " + output_.string();
    // std::system gives a wait status, not an exit status: on Linux an exit with 2 arrives as 512.
    // WEXITSTATUS holds only after a normal exit; anything else becomes -1, which no test expects.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Text that is not JSON makes parse throw, which GoogleTest reports as a failure of the calling
  // test.
  nlohmann::json outputJson() const {
    std::ifstream in(output_);
    return nlohmann::json::parse(in);
  }

  // Also the stem of the ".json" exports. TearDown removes only this file, so a test that exports
  // removes its export itself.
  std::filesystem::path output_;
};

TEST_P(EndToEnd, PressCreateListsATree) {
  ASSERT_EQ(vantrel("press " + std::string(GetParam().name) + " create --json"), 0);
  const auto pressed = outputJson();
  EXPECT_EQ(pressed["edition"], GetParam().name);
  // An assertion and not an expectation, since the next line reads element 0, which a const JSON
  // array must have.
  ASSERT_FALSE(pressed["lines"].empty());
  EXPECT_TRUE(pressed["lines"][0].get<std::string>().starts_with("C:")) << pressed["lines"][0];
  EXPECT_TRUE(pressed["messages"].empty());
}

TEST_P(EndToEnd, BenchOneRunReadsTheReport) {
  const auto json = output_.string() + ".json";
  // Has to hold before the export is parsed: without a file the parser would throw and hide the
  // exit status.
  ASSERT_EQ(
      vantrel("bench " + std::string(GetParam().name) + " --runs 1 --warmup 0 --quiet --export-json " + json),
      0);
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  // Removed as soon as it is parsed, so that a failing assertion further down leaves no file
  // behind.
  std::filesystem::remove(json);
  ASSERT_EQ(exported["runs"].size(), 1u);
  const auto& run = exported["runs"][0];
  // The figures below are read only from a run that succeeded. The text after << is evaluated only
  // on failure, so run["error"] is not looked up for a good run.
  ASSERT_EQ(run["ok"], true) << run["error"];
  EXPECT_GT(run["wall_s"].get<double>(), 0);
  EXPECT_GT(run["peak_rss_kib"].get<long>(), 0);
  // A million entries take some milliseconds to build on any machine.
  EXPECT_GT(run["report_ms"]["construction"].get<long>(), 0);
  // The total covers the construction, so it may equal it but not fall below it.
  EXPECT_GE(run["report_ms"]["total"].get<long>(), run["report_ms"]["construction"].get<long>());
}

TEST_P(EndToEnd, AnExportComparedWithItselfIsNoChange) {
  const auto json = output_.string() + ".json";
  const std::string name(GetParam().name);
  // Naming the edition twice makes two rows of the same program, the second being its repeat.
  ASSERT_EQ(vantrel("bench " + name + " " + name + " --runs 2 --warmup 0 --quiet --export-json " + json), 0);
  // Both sides are the same file, so their samples are identical whatever the machine's noise.
  // With --fail-on-regression the exit status 0 already says that nothing regressed. This call
  // also overwrites output_, so the text read below is that of compare and not of bench.
  ASSERT_EQ(vantrel("compare " + json + " " + json + " --fail-on-regression"), 0);
  std::filesystem::remove(json);
  std::ifstream in(output_);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Two rows, the edition and its repeat, of seven metrics each.
  EXPECT_NE(text.find("0 improved, 0 regressed, 14 no change."), std::string::npos) << text;
}

TEST_P(EndToEnd, BenchUnderAnotherAllocatorPreloadsIt) {
  if (machineContext().sanitized) {
    GTEST_SKIP() << "a sanitizer build's twins take no preloaded allocator";
  }
  const std::vector allocator{Allocator::Mimalloc};
  // The result is a variant whose first alternative, index 0, holds the libraries found; any other
  // index means that the allocator could not be located.
  if (locateAllocators(allocator, systemLoaderFolders()).index() != 0) {
    GTEST_SKIP() << "mimalloc is not installed";
  }
  const auto json = output_.string() + ".json";
  ASSERT_EQ(vantrel("bench " + std::string(GetParam().name) +
                    " --allocator system,mimalloc --runs 1 --warmup 0 --quiet --export-json " + json),
            0);
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  std::filesystem::remove(json);
  // One result per allocator in the order of the option: index 0 is the system's, index 1
  // mimalloc's. Only the latter's name is checked, the edition's with "+mimalloc" appended, as in
  // "ostra-oop+mimalloc".
  ASSERT_EQ(exported["results"].size(), 2u);
  EXPECT_EQ(exported["results"][1]["command"], std::string(GetParam().name) + "+mimalloc");
  EXPECT_EQ(exported["results"][1]["allocator"], "mimalloc");
  for (const auto& run : exported["runs"]) {
    EXPECT_EQ(run["ok"], true) << run["error"];
  }
}

// The edition table names the functions of each edition's phases as callgrind sees them.
TEST_P(EndToEnd, CountsTheInstructionsOfEveryPhase) {
  if (machineContext().sanitized) {
    GTEST_SKIP() << "a sanitizer build's twins do not run under valgrind";
  }
  // The counts are gathered by function name, so a phase function inlined into its caller would
  // leave nothing to count.
  if (VANTREL_LINK_TIME_OPTIMISED) {
    GTEST_SKIP() << "link-time optimisation inlines the phase functions; configure with -DVANTREL_LTO=OFF";
  }
  // getenv gives null for an unset PATH, which cannot stand for a string; an empty search path is
  // passed instead.
  const char* path = std::getenv("PATH");
  if (!findProgram("valgrind", path == nullptr ? "" : path)) {
    GTEST_SKIP() << "valgrind is not installed";
  }
  const auto json = output_.string() + ".json";
  ASSERT_EQ(vantrel("bench " + std::string(GetParam().name) +
                    " --count instructions --runs 1 --quiet --export-json " + json),
            0);
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  std::filesystem::remove(json);
  const auto& run = exported["runs"][0];
  ASSERT_EQ(run["ok"], true) << run["error"];
  // Each entry takes some instructions to build, search and release on any machine.
  for (const char* phase : {"construction", "find", "destruction"}) {
    // The bound grows with the edition's own number of entries: for 1,000,000 of them a phase must
    // count more than 10,000,000 instructions. The factor is a double, so the product is not
    // computed in integers.
    EXPECT_GT(run["instructions"][phase].get<double>(), 10.0 * GetParam().benchEntries) << phase;
  }
  // Ten passes grow ten trees, and search each twenty times for a name no entry has.
  EXPECT_EQ(run["instructions"]["trees"], 10);
  // A lower bound of one counted call per tree, far below the ten times twenty searches made,
  // while the number of trees above must match exactly.
  EXPECT_GE(run["instructions"]["missed_search_calls"].get<int>(), 10);
  EXPECT_GT(run["instructions"]["missed_search"].get<double>(), 0);
}

TEST_P(EndToEnd, ScaleRunsTheEditionsMicrobenchmark) {
  // The microbenchmark is a program of its own beside the twin, so SetUp finding the twin does not
  // tell that this one was built.
  if (!std::filesystem::exists(buildDir() / "libexec/vantrel/bench" /
                               (std::string(GetParam().name) + "-bench"))) {
    GTEST_SKIP() << GetParam().name << "-bench is not built";
  }
  const auto json = output_.string() + ".json";
  ASSERT_EQ(
      vantrel("scale " + std::string(GetParam().name) + " --min-time 0.01 --quiet --export-json " + json), 0);
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  std::filesystem::remove(json);
  // Index 0 is the only edition asked for. The phases are walked by whatever names the export
  // gives them, and the name goes into the messages to tell which one failed.
  for (const auto& [phase, points] : exported["editions"][0]["phases"].items()) {
    ASSERT_EQ(points.size(), 4u) << phase;
    for (const auto& point : points) {
      EXPECT_EQ(point["ok"], true) << phase << " " << point["error"];
      // The budget is the least a point has to reach: more entries than asked for pass, fewer do
      // not.
      EXPECT_GE(point["entries"].get<double>(), point["budget"].get<double>()) << phase;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Editions, EndToEnd, ::testing::ValuesIn(editions().begin(), editions().end()),
                         [](const auto& test) {
                           std::string name(test.param.name);
                           // GoogleTest takes only letters, digits and underscores in a
                           // parameter's name, so "ostra-plain" becomes "ostra_plain". The names
                           // must stay distinct after this, as it refuses duplicates.
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The reference programs answer the runner as the editions do: one report each, read like an edition's;
// each edition brings its own reference, and the floor comes last.
TEST(EndToEndReferences, EachReportIsRead) {
  if (buildDir().empty()) {
    GTEST_SKIP() << "VANTREL_BUILD_DIR is not set";
  }
  const auto json =
      std::filesystem::temp_directory_path() / ("vantrel-e2e-references-" + std::to_string(getpid()));
  const auto command = (buildDir() / "bin/vantrel").string() +
                       " bench ostra-plain merrow-oop kestle-oop --references --runs 1 --warmup 0 --quiet"
                       " --export-json " +
                       json.string() + " > /dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  std::filesystem::remove(json);
  // The order counts, as whole vectors are compared: the editions as named on the command line,
  // their references in the same order, then the floor. With --runs 1 this also fixes the number
  // of runs at seven.
  const std::vector<std::string> expected{
      "ostra-plain",          "merrow-oop",           "kestle-oop",     "reference-ostra-plain",
      "reference-merrow-oop", "reference-kestle-oop", "reference-floor"};
  EXPECT_EQ(exported["context"]["settings"]["editions"].get<std::vector<std::string>>(), expected);
  ASSERT_EQ(exported["runs"].size(), expected.size());
  for (const auto& run : exported["runs"]) {
    EXPECT_EQ(run["ok"], true) << run;
    EXPECT_GE(run["report_ms"]["total"].get<long>(), run["report_ms"]["find"].get<long>()) << run;
  }
}

// A folder named by VANTREL_EDITIONS adds its editions: listed with their files, benched by name beside
// ours with a ratio to the first; a bad file there stops every command that reads the editions.
TEST(EndToEndEditionFolder, AddsItsEditionsByName) {
  if (buildDir().empty() || !std::filesystem::exists(buildDir() / "libexec/vantrel/examples/modern-cpp")) {
    GTEST_SKIP() << "no build with the examples";
  }
  const auto folder =
      std::filesystem::temp_directory_path() / ("vantrel-e2e-editions-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // runner reads it. [buttons] has to stay the last table, because the line appended further down
  // must fall into it.
  std::ofstream(folder / "mine.toml") << "name = \"mine\"\nfamily = \"mine\"\ndesign = \"arena\"\n"
                                         "twin = \"examples/modern-cpp\"\nreport = \"plain\"\n"
                                         "list_box = \"ListBox1\"\n[buttons]\nbench = \"bBenchCreate\"\n";
  // The output and the export lie in the editions' folder too, so one remove_all at the end clears
  // everything.
  const auto output = folder / "out";
  // The assignment before the program sets the variable for this one command and leaves the test's
  // own environment alone. Standard error joins the output, so content() also shows an error
  // message.
  const auto vantrel = [&](const std::string& arguments) {
    const auto command = "VANTREL_EDITIONS=" + folder.string() + " " + (buildDir() / "bin/vantrel").string() +
                         " " + arguments + " > " + output.string() + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const auto content = [&] {
    std::ifstream in(output);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(vantrel("list"), 0);
  // The newlines at both ends make this match a whole row, so a longer row that merely contains
  // the same text does not pass.
  EXPECT_NE(content().find("\nmine                    mine       arena   " + (folder / "mine.toml").string() +
                           "\n"),
            std::string::npos)
      << content();
  const auto json = folder / "bench.json";
  ASSERT_EQ(vantrel("bench ostra-oop mine --runs 1 --warmup 0 --quiet --export-json " + json.string()), 0)
      << content();
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  // Two editions give one ratio, with the first one named as the denominator.
  ASSERT_EQ(exported["ratios"].size(), 1u);
  EXPECT_EQ(exported["ratios"][0]["kind"], "added");
  EXPECT_EQ(exported["ratios"][0]["numerator"], "mine");
  EXPECT_EQ(exported["ratios"][0]["denominator"], "ostra-oop");

  // Appending puts the line below [buttons], which is why the message speaks of buttons.create.
  // The value 0 lies just below the lowest id allowed.
  std::ofstream(folder / "mine.toml", std::ios::app) << "create = 0\n";
  EXPECT_EQ(vantrel("list"), 2);
  // Compared for equality, not searched: the command may print nothing else on either stream.
  EXPECT_EQ(content(), "vantrel: " + (folder / "mine.toml").string() +
                           ": buttons.create: expected a control id from 1 to 2147483647, got 0\n");
  std::filesystem::remove_all(folder);
}

// What is no edition file the runner can read, given with --edition-file or found in VANTREL_EDITIONS,
// stops each command that reads edition files at once, in one line naming it, with exit status 2: a file
// nested too deep for the parser's stack, a FIFO without a writer, a folder, a device without end.
TEST(EndToEndEditionFile, WhatIsNoEditionFileStopsEachCommandInOneLine) {
  if (buildDir().empty() || !std::filesystem::exists(buildDir() / "bin/vantrel")) {
    GTEST_SKIP() << "VANTREL_BUILD_DIR is not set";
  }
  const auto base =
      std::filesystem::temp_directory_path() / ("vantrel-e2e-inputs-" + std::to_string(getpid()));
  std::string deepHeader = "[a";
  std::string deepKey = "a";
  for (int i = 0; i < 50000; ++i) {
    deepHeader += ".a";
    deepKey += ".a";
  }
  // What to put at the file's path and what the runner must say of it. `make` is a plain function
  // pointer, so the lambdas given for it capture nothing and get the text as an argument; those
  // that write no text ignore it.
  struct Input {
    const char* name;
    void (*make)(const std::filesystem::path& file, const std::string& deep);
    std::string deep;
    std::string reason;
  };
  const auto writeDeep = [](const std::filesystem::path& file, const std::string& deep) {
    std::ofstream(file) << deep << "\n";
  };
  // The column is that of the dot that opens level 33. In the header, the bracket, 32 names and 31
  // dots fill 64 columns, so the next dot stands at 65; the key has no bracket, hence 64. The FIFO
  // matters because opening one to read normally waits for a writer, so the runner must look at
  // the kind of file before it opens it.
  const Input inputs[] = {
      {"header", writeDeep, deepHeader + "]", "nests deeper than 32 levels at line 1, column 65"},
      {"key", writeDeep, deepKey + " = 1", "nests deeper than 32 levels at line 1, column 64"},
      {"fifo", [](const std::filesystem::path& file, const std::string&) { ::mkfifo(file.c_str(), 0600); },
       "", "is not a regular file"},
      {"folder",
       [](const std::filesystem::path& file, const std::string&) { std::filesystem::create_directory(file); },
       "", "is a folder"},
      {"zero",
       [](const std::filesystem::path& file, const std::string&) {
         // A link, as making a device node takes privileges. The device never reaches an end, so
         // reading the whole file would not finish.
         std::filesystem::create_symlink("/dev/zero", file);
       },
       "", "is not a regular file"},
  };
  const auto output = base / "out";
  for (const auto& input : inputs) {
    // A folder for each input, so that a run with VANTREL_EDITIONS meets this one bad file and no
    // other.
    const auto folder = base / input.name;
    std::filesystem::create_directories(folder);
    const auto file = folder / "mine.toml";
    input.make(file, input.deep);
    // The same text is expected both ways, since the option and the folder lead to the same path.
    const auto expected = "vantrel: " + file.string() + ": " + input.reason + "\n";
    // Each command with the file given, and with it in the folder.
    for (const auto& [given, inTheFolder] :
         {std::pair{"list", "list"},
          {"bench ostra-oop --runs 1 --warmup 0", "bench --runs 1 --warmup 0"},
          {"press bench", "press ostra-oop bench"},
          {"scale", "scale"}}) {
      for (const bool inFolder : {false, true}) {
        const std::string command = inFolder ? inTheFolder : given;
        // A hang is a failure here, not a test that never ends.
        const auto line = (inFolder ? "VANTREL_EDITIONS=" + folder.string() + " " : std::string()) +
                          "timeout 60 " + (buildDir() / "bin/vantrel").string() + " " + command +
                          (inFolder ? "" : " --edition-file " + file.string()) + " > " + output.string() +
                          " 2>&1";
        const int status = std::system(line.c_str());
        std::ifstream in(output);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Expectations, so that one wrong combination does not hide the others: five inputs, four
        // commands and two ways of giving the file make forty runs, and the clean-up after them is
        // still reached.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << input.name << ": " << line;
        EXPECT_EQ(said, expected) << input.name << ": " << line;
      }
    }
  }
  std::filesystem::remove_all(base);
}

// The modern C++ example measured by the microbenchmark its edition file names, beside an installed
// edition; a microbenchmark named there that is not built stops the command before any run.
TEST(EndToEndEditionFile, ScaleMeasuresTheModernCppExampleByItsOwnMicrobenchmark) {
  if (buildDir().empty() ||
      !std::filesystem::exists(buildDir() / "libexec/vantrel/examples/modern-cpp-bench") ||
      !std::filesystem::exists(buildDir() / "libexec/vantrel/bench/ostra-plain-bench")) {
    GTEST_SKIP() << "no build with the microbenchmarks";
  }
  // Two string literals joined by the compiler, so VANTREL_SOURCE_DIR must be defined as a quoted
  // string.
  const std::filesystem::path example = VANTREL_SOURCE_DIR "/examples/editions/modern-cpp/edition.toml";
  const auto base =
      std::filesystem::temp_directory_path() / ("vantrel-e2e-scale-" + std::to_string(getpid()));
  const auto json = base.string() + ".json";
  const auto shown = base.string() + ".txt";
  // Gives the exit status together with all that was printed on both streams. Each call overwrites
  // the same text file, so the text is read before returning.
  const auto vantrel = [&](const std::filesystem::path& file, const std::string& more) {
    const auto command = (buildDir() / "bin/vantrel").string() + " scale ostra-plain --edition-file " +
                         file.string() + " --min-time 0.001 --quiet" + more + " > " + shown + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(shown);
    return std::pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                     std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  };
  const auto [status, summary] = vantrel(example, " --export-json " + json);
  ASSERT_EQ(status, 0) << summary;
  // The leading newline ties the match to the start of a row.
  EXPECT_NE(summary.find("\nmodern-cpp   Construction [ns/entry]"), std::string::npos) << summary;
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  std::filesystem::remove(json);
  // The edition named on the command line comes first and the one from the file second, hence
  // index 1 below.
  ASSERT_EQ(exported["editions"].size(), 2u);
  const auto& modern = exported["editions"][1];
  EXPECT_EQ(modern["edition"], "modern-cpp");
  EXPECT_EQ(modern["program"], "modern-cpp-bench");
  for (const auto& [phase, points] : modern["phases"].items()) {
    ASSERT_EQ(points.size(), 4u) << phase;
    for (const auto& point : points) {
      EXPECT_EQ(point["ok"], true) << phase << " " << point["error"];
      EXPECT_GE(point["entries"].get<double>(), point["budget"].get<double>()) << phase;
    }
  }

  const auto lost = base.string() + ".toml";
  {
    std::ifstream original(example);
    std::string text((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    // The quotes belong to the searched text, so only the complete TOML string matches and not a
    // longer path that contains it.
    const std::string named = "\"examples/modern-cpp-bench\"";
    // Must hold before the replacement: std::string::replace throws when its position is npos.
    ASSERT_NE(text.find(named), std::string::npos);
    text.replace(text.find(named), named.size(), "\"examples/lost-bench\"");
    std::ofstream(lost) << text;
  }
  const auto [lostStatus, lostShown] = vantrel(lost, "");
  std::filesystem::remove(lost);
  std::filesystem::remove(shown);
  EXPECT_EQ(lostStatus, 2);
  // The twin folder as the runner finds it from its own path, and no hint of --bench-dir, which does not
  // apply.
  EXPECT_TRUE(lostShown.starts_with("vantrel: " + lost + ": microbenchmark: no program /")) << lostShown;
  // Only the two ends are compared, as the build folder's path between them differs from machine
  // to machine. The closing newline right after the program's name shows that no hint follows.
  EXPECT_TRUE(lostShown.ends_with("/libexec/vantrel/examples/lost-bench\n")) << lostShown;
}

// What a command prints must arrive: into a full device it fails with the cause, whatever the command.
TEST(EndToEndStandardOutput, AFullDeviceIsAFailureWithItsCause) {
  if (buildDir().empty() || !std::filesystem::exists(buildDir() / "libexec/vantrel/ostra-oop")) {
    GTEST_SKIP() << "VANTREL_BUILD_DIR is not set or ostra-oop is not built";
  }
  const auto base = std::filesystem::temp_directory_path() / ("vantrel-e2e-full-" + std::to_string(getpid()));
  const auto json = base.string() + ".json";
  const auto errors = base.string() + ".err";
  const auto vantrel = (buildDir() / "bin/vantrel").string();
  // A proper export made beforehand, with its output going elsewhere, gives compare valid input,
  // so that the full device is its only reason to fail.
  ASSERT_EQ(std::system((vantrel + " bench ostra-oop --runs 1 --warmup 0 --quiet --export-json " + json +
                         " > /dev/null")
                            .c_str()),
            0);
  for (const std::string& command :
       std::vector<std::string>{"list", "press ostra-oop create", "compare " + json + " " + json,
                                "bench ostra-oop --runs 1 --warmup 0 --quiet"}) {
    // /dev/full opens like any file, but every write to it fails with ENOSPC, whose text is looked
    // for below. Standard error goes to a file of its own, where the cause can still arrive.
    const int status = std::system((vantrel + " " + command + " > /dev/full 2> " + errors).c_str());
    // The status 1 tells a failed write from an edition file that cannot be read, which gives 2,
    // and from a regression, which gives 3.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << command << ": " << status;
    std::ifstream in(errors);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("cannot write to standard output: No space left on device"), std::string::npos)
        << command << ": " << text;
  }
  std::filesystem::remove(json);
  std::filesystem::remove(errors);
}

// A real regression: reference-kestle-oop under mimalloc as the baseline, the system's allocator now, the
// rows paired by --match. reference-kestle-oop takes every block from the C library's heap (the editions
// take theirs from their library's own), and the system's allocator releases its tree several times as
// slowly as mimalloc. Ten runs a side and no noise threshold, so that a busy machine's spread cannot
// hide a change of that size.
TEST(EndToEndGate, TheSystemAllocatorAgainstMimallocRegressesDestruction) {
  if (buildDir().empty()) {
    GTEST_SKIP() << "VANTREL_BUILD_DIR is not set";
  }
  if (machineContext().sanitized) {
    GTEST_SKIP() << "a sanitizer build's twins take no preloaded allocator";
  }
  if (locateAllocators(std::vector{Allocator::Mimalloc}, systemLoaderFolders()).index() != 0) {
    GTEST_SKIP() << "mimalloc is not installed (libmimalloc2.0)";
  }
  const auto base = std::filesystem::temp_directory_path() / ("vantrel-e2e-gate-" + std::to_string(getpid()));
  const auto vantrel = (buildDir() / "bin/vantrel").string();
  const auto baseline = base.string() + "-mimalloc.json";
  const auto text = base.string() + ".txt";
  const int first =
      std::system((vantrel +
                   " bench reference-kestle-oop --allocator mimalloc --runs 10 --warmup 1 --quiet "
                   "--export-json " +
                   baseline + " > /dev/null")
                      .c_str());
  ASSERT_TRUE(WIFEXITED(first) && WEXITSTATUS(first) == 0) << first;
  // The baseline's row carries "+mimalloc" in its name and the new one does not, so they would not
  // pair by name; --match joins them as old=new.
  const int second = std::system(
      (vantrel + " bench reference-kestle-oop --runs 10 --warmup 1 --quiet --noise-threshold 0 --baseline " +
       baseline + " --match reference-kestle-oop+mimalloc=reference-kestle-oop --fail-on-regression > " +
       text)
          .c_str());
  std::ifstream in(text);
  const std::string shown{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(baseline);
  std::filesystem::remove(text);
  // 3 is the status of a regression found under --fail-on-regression. It does not say which metric
  // regressed, so the row is looked up as well.
  EXPECT_TRUE(WIFEXITED(second) && WEXITSTATUS(second) == 3) << second << "\n" << shown;
  // The inner search finds the heading of the pair, the outer one the first destruction row after
  // it. If the heading is missing, the outer search starts at npos and finds nothing either, so
  // the assertion below covers both.
  const auto row =
      shown.find("Destruction [ms]", shown.find("reference-kestle-oop+mimalloc → reference-kestle-oop"));
  ASSERT_NE(row, std::string::npos) << shown;
  // Cuts out the row up to its newline, so that the verdict of another metric cannot pass for this
  // one's.
  EXPECT_EQ(shown.substr(row, shown.find('\n', row) - row).ends_with("regressed"), true) << shown;
}

// A process that keeps one processor busy until it goes out of scope.
class BusyLoop {
 public:
  // Both processes go on from the fork into this body. The child, which sees 0, never leaves it
  // and so never runs any of the test's code; the parent returns at once with the child's id, or
  // with -1 if the fork failed.
  explicit BusyLoop(unsigned cpu) : pid_(fork()) {
    if (pid_ == 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      // The id 0 means the calling process, so only the child is pinned and the test keeps its own
      // processors.
      sched_setaffinity(0, sizeof set, &set);
      // Each store to a volatile is a side effect, so the loop may not be optimised away.
      volatile unsigned long spin = 0;
      for (;;) {
        spin = spin + 1;
      }
    }
  }
  ~BusyLoop() {
    // The check is essential: after a failed fork pid_ is -1, and kill(-1, SIGKILL) would go to
    // every process the user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      // Collects the ended child, which would otherwise stay as a zombie, and makes sure that the
      // processor is free again when the destructor returns.
      waitpid(pid_, nullptr, 0);
    }
  }
  // A copy would kill and wait for the same process a second time, when its id might already
  // belong to another.
  BusyLoop(const BusyLoop&) = delete;
  BusyLoop& operator=(const BusyLoop&) = delete;
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_;
};

// A loop on the pinned processor takes about half its time from the twin, which the runs must tell.
TEST(EndToEndPinning, ABusyPinnedProcessorIsWarnedOf) {
  if (buildDir().empty()) {
    GTEST_SKIP() << "VANTREL_BUILD_DIR is not set";
  }
  const auto cpus = allowedCpus();
  if (cpus.size() < 2) {
    GTEST_SKIP() << "one processor only: the runner would share it with the loop and the twin";
  }
  // The loop and the twin must share this one processor, so the same number goes to BusyLoop and
  // to --pin.
  const auto cpu = cpus.back();
  const auto json = std::filesystem::temp_directory_path() / ("vantrel-e2e-busy-" + std::to_string(getpid()));
  // Declared outside the block, as it is checked after the loop has ended.
  int status = 0;
  {
    // The block bounds the loop's life to the one command. The object needs its name: an unnamed
    // temporary would be destroyed, and its process killed, before the runner starts.
    const BusyLoop loop(cpu);
    ASSERT_TRUE(loop.started());
    const auto command = (buildDir() / "bin/vantrel").string() +
                         " bench ostra-plain --runs 3 --warmup 0 --pin " + std::to_string(cpu) +
                         " --quiet --export-json " + json.string() + " > /dev/null";
    status = std::system(command.c_str());
  }
  // The busy processor is a warning in the export and no failure, so the exit status must still be
  // 0.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  std::filesystem::remove(json);
  const std::string expected = "the pinned processor " + std::to_string(cpu) + " was busy with other work";
  bool warned = false;
  for (const auto& warning : exported["context"]["warnings"]) {
    // Other warnings may stand beside this one in any order, and only its beginning is compared,
    // so the text after it may vary.
    warned = warned || warning.get<std::string>().starts_with(expected);
  }
  EXPECT_TRUE(warned) << exported["context"]["warnings"];
}

}  // namespace
}  // namespace suite
