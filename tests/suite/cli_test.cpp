#include "suite/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "suite/allocator.h"
#include "suite/fake_twins.h"

namespace suite {
namespace {

using testing::Behaviour;
using testing::FakeTwinDir;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome run(const std::vector<std::string>& arguments) {
  std::vector<std::string> words{"vantrel"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<const char*> argv;
  for (const auto& word : words) {
    argv.push_back(word.c_str());
  }
  std::ostringstream out;
  std::ostringstream err;
  const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string named;  // the error line names this
};

void PrintTo(const UsageCase& c, std::ostream* out) {
  *out << c.name;
}

class BadInput : public ::testing::TestWithParam<UsageCase> {};

TEST_P(BadInput, OneLineNamingItAndStatusTwo) {
  const auto outcome = run(GetParam().arguments);
  EXPECT_EQ(outcome.status, kExitUsage);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(lineCount(outcome.err), 1u) << outcome.err;
  EXPECT_TRUE(outcome.err.starts_with("vantrel: ")) << outcome.err;
  EXPECT_NE(outcome.err.find(GetParam().named), std::string::npos) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(
    Usage, BadInput,
    ::testing::Values(UsageCase{"NoCommand", {}, "command is required"},
                      UsageCase{"UnknownCommand", {"frobnicate"}, "frobnicate"},
                      UsageCase{"UnknownOption", {"bench", "--frob"}, "--frob"},
                      UsageCase{"MissingValue", {"bench", "--runs"}, "--runs"},
                      UsageCase{"BadValue", {"bench", "--runs", "zero"}, "--runs"},
                      UsageCase{"NoRuns", {"bench", "--runs", "0"}, "--runs"},
                      UsageCase{"NegativeTimeout", {"bench", "--timeout", "-1"}, "--timeout"},
                      UsageCase{"UnknownBenchEdition", {"bench", "ostra-oop", "kestle-nope"}, "kestle-nope"},
                      UsageCase{"UnknownPressEdition", {"press", "nope", "create"}, "\"nope\""},
                      UsageCase{"UnknownButton", {"press", "ostra-oop", "explode"}, "explode"},
                      UsageCase{"MissingButton", {"press", "ostra-oop"}, "BUTTON"},
                      UsageCase{"UnknownAllocator", {"bench", "--allocator", "tcmalloc"}, "\"tcmalloc\""},
                      UsageCase{"UnknownCount", {"bench", "--count", "cycles"}, "--count"},
                      UsageCase{"UnknownScaleEdition", {"scale", "nope"}, "\"nope\""},
                      UsageCase{"UnwritableScaleChart",
                                {"scale", "--chart", "/nonexistent/dir/x.svg"},
                                "/nonexistent/dir/x.svg"},
                      UsageCase{"UnwritableExport",
                                {"bench", "--export-csv", "/nonexistent/dir/x.csv"},
                                "/nonexistent/dir/x.csv"}),
    [](const auto& test) { return test.param.name; });

TEST(CommandLine, HelpAndVersion) {
  const auto help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"list", "press", "bench", "scale", "--twin-dir"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const auto benchHelp = run({"bench", "--help"});
  EXPECT_EQ(benchHelp.status, 0);
  for (const char* word : {"--runs", "--warmup", "--timeout", "--quiet", "--export-json", "--export-gbench",
                           "--export-csv", "--export-markdown", "--chart", "--allocator", "--count"}) {
    EXPECT_NE(benchHelp.out.find(word), std::string::npos) << word;
  }
  const auto version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("vantrel ") + VANTREL_VERSION + "\n");
}

TEST(CommandLine, ListsEveryEditionNameFirst) {
  const auto listed = run({"list"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "ostra-oop    ostra  oop\nostra-plain  ostra  plain\n");
}

const std::string kReport = testing::ostraReport("00:01:000", "00:00:500", "00:00:100", "00:00:200");

TEST(CommandLine, PressPrintsTheLinesThenTheMessages) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  const auto plain = run({"--twin-dir", dir.path().string(), "press", "ostra-oop", "bench"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, "Search a: C:\\a\n" + kReport);
  const auto json = run({"--twin-dir", dir.path().string(), "press", "ostra-oop", "create", "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out), (nlohmann::json{{"edition", "ostra-oop"},
                                                             {"button", "bCreateTree"},
                                                             {"lines", {"Search a: C:\\a"}},
                                                             {"messages", {kReport}}}));
}

TEST(CommandLine, PressOfAFailingTwinIsStatusOne) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::pressDoes("kill -SEGV $$"));
  const auto crashed = run({"--twin-dir", dir.path().string(), "press", "ostra-oop", "bench"});
  EXPECT_EQ(crashed.status, kExitFailure);
  EXPECT_TRUE(crashed.err.starts_with("vantrel: ostra-oop: killed by signal 11")) << crashed.err;
  const auto missing = run({"--twin-dir", (dir.path() / "none").string(), "press", "ostra-plain", "bench"});
  EXPECT_EQ(missing.status, kExitFailure);
  EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
}

TEST(CommandLine, BenchReportsEachFailedRunWithItsCauseAndWritesTheExports) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  dir.add("ostra-plain", Behaviour::pressDoes("printf 'garbage\\n'"));
  const auto json = dir.path() / "bench.json";
  const auto chart = dir.path() / "bench.svg";
  const auto outcome = run({"--twin-dir", dir.path().string(), "bench", "--runs", "2", "--warmup", "0",
                            "--export-json", json.string(), "--chart", chart.string()});
  EXPECT_EQ(outcome.status, kExitFailure) << outcome.err;
  EXPECT_NE(outcome.out.find("Failed runs:\n"
                             "  ostra-plain run 1: printed what is not a protocol line: garbage\n"
                             "  ostra-plain run 2: printed what is not a protocol line: garbage\n"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("ostra-oop    Construction [ms]     2     500"), std::string::npos)
      << outcome.out;
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  EXPECT_EQ(exported["runs"].size(), 4u);
  EXPECT_EQ(exported["results"][0]["times"].size(), 2u);
  EXPECT_TRUE(std::filesystem::file_size(chart) > 0);
}

TEST(CommandLine, BenchOfNamedEditionsOnlyAndTwinDirFromTheEnvironment) {
  FakeTwinDir dir;
  dir.add("ostra-plain", Behaviour::shows(kReport));
  setenv("VANTREL_TWIN_DIR", dir.path().c_str(), 1);
  const auto outcome = run({"bench", "ostra-plain", "--runs", "1", "--warmup", "0", "--quiet"});
  unsetenv("VANTREL_TWIN_DIR");
  EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out.find("ostra-oop"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("ostra-plain"), std::string::npos) << outcome.out;
}

// Sets PATH for one test and puts it back.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& path) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", path.c_str(), 1);
  }
  ~ScopedPath() { setenv("PATH", saved_.c_str(), 1); }
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;

 private:
  std::string saved_;
};

TEST(CommandLine, CountingWithoutValgrindIsOneLineNamingThePackageAndStatusTwo) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  const ScopedPath path(dir.path().string());
  const auto outcome =
      run({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--count", "instructions"});
  EXPECT_EQ(outcome.status, kExitUsage);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(
      outcome.err,
      "vantrel: valgrind is not installed (no valgrind on PATH): install the Debian package valgrind\n");
}

TEST(CommandLine, CountedBenchShowsTheInstructionsAndWarmsUpOnlyWhenAsked) {
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  std::ofstream(dir.path() / "profile.txt") << "events: Ir\nfn=(1) TVTForm::FillTree(int)\n1 800000000\n"
                                               "fn=(2) TVTForm::FindPath(a)\n1 700000000\n"
                                               "fn=(3) TVTForm::ResetRoot()\n1 400000000\n";
  dir.addScript("valgrind",
                "for a; do case \"$a\" in --callgrind-out-file=*) out=${a#*=} ;; esac; twin=$a; done\n"
                "echo run >> " +
                    (dir.path() / "runs.txt").string() + "\ncat " + (dir.path() / "profile.txt").string() +
                    " > \"$out\"\nexec \"$twin\"\n");
  const ScopedPath path(dir.path().string() + ":/usr/bin:/bin");
  const auto outcome = run(
      {"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--count", "instructions", "--runs", "2"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(
      outcome.out.find("ostra-oop  Construction      2       800.0 M      800.0   800.0   800.0  0.00%"),
      std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("; within 1%.\n"), std::string::npos) << outcome.out;
  const auto runs = [&] {
    std::ifstream in(dir.path() / "runs.txt");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return lineCount(all);
  };
  EXPECT_EQ(runs(), 2u);
  run({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "--count", "instructions", "--runs", "1",
       "--warmup", "1", "--quiet"});
  EXPECT_EQ(runs(), 4u);
}

TEST(CommandLine, BenchWithAllocatorsShowsEachEditionsRowsAndRatios) {
  if (!std::holds_alternative<std::map<Allocator, std::filesystem::path>>(
          locateAllocators(std::vector{Allocator::Mimalloc}, systemLoaderFolders()))) {
    GTEST_SKIP() << "mimalloc is not installed";
  }
  FakeTwinDir dir;
  dir.add("ostra-oop", Behaviour::shows(kReport));
  dir.add("ostra-plain", Behaviour::shows(kReport));
  const auto json = dir.path() / "bench.json";
  const auto outcome =
      run({"--twin-dir", dir.path().string(), "bench", "ostra-oop", "ostra-plain", "--allocator", "system",
           "--allocator", "mimalloc", "--runs", "1", "--warmup", "0", "--export-json", json.string()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  for (const char* shown :
       {"\nostra-oop             Construction", "\nostra-oop+mimalloc    Construction",
        "\nostra-plain+mimalloc  Construction", "\nostra-oop+mimalloc / ostra-oop (allocator)     ",
        "\nostra-oop+mimalloc / ostra-plain+mimalloc (design)"}) {
    EXPECT_NE(outcome.out.find(shown), std::string::npos) << shown << " in\n" << outcome.out;
  }
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  std::vector<std::string> rows;
  for (const auto& result : exported["results"]) {
    rows.push_back(result["command"].get<std::string>() + " " + result["allocator"].get<std::string>());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"ostra-oop system", "ostra-oop+mimalloc mimalloc",
                                            "ostra-plain system", "ostra-plain+mimalloc mimalloc"}));
  // Interleaved: each round runs every row once, an edition's allocators side by side.
  EXPECT_EQ(exported["runs"][1]["edition"], "ostra-oop+mimalloc");
  EXPECT_EQ(exported["runs"][2]["edition"], "ostra-plain");
}

TEST(CommandLine, ScaleWritesItsTableJsonAndChart) {
  FakeTwinDir dir;
  dir.addScript("ostra-plain-bench",
                "name=${1#--benchmark_filter=^}; name=${name%\\$}\n"
                "printf '{\"benchmarks\": [{\"name\": \"%s\", \"entries\": %s, \"ns_per_entry\": 5}]}\\n' "
                "\"$name\" \"${name#*/}\"\n");
  const auto json = dir.path() / "scale.json";
  const auto chart = dir.path() / "scale.svg";
  const auto outcome = run({"scale", "ostra-plain", "--bench-dir", dir.path().string(), "--export-json",
                            json.string(), "--chart", chart.string()});
  EXPECT_EQ(outcome.status, 0) << outcome.err << outcome.out;
  EXPECT_NE(outcome.out.find("ostra-plain  Construction [ns/entry]    5.0    5.0     5.0      5.0"),
            std::string::npos)
      << outcome.out;
  EXPECT_EQ(outcome.out.find("ostra-oop"), std::string::npos) << outcome.out;
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  EXPECT_EQ(exported["editions"][0]["phases"]["destruction"][2]["entries"], 100000.0);
  EXPECT_TRUE(std::filesystem::file_size(chart) > 0);

  // Without --bench-dir, the programs are looked for in bench/ of the twins' folder.
  const auto missing = run({"--twin-dir", dir.path().string(), "scale", "ostra-plain", "--quiet"});
  EXPECT_EQ(missing.status, kExitFailure);
  EXPECT_NE(
      missing.out.find("no microbenchmark program " + (dir.path() / "bench/ostra-plain-bench").string()),
      std::string::npos)
      << missing.out;
}

}  // namespace
}  // namespace suite
