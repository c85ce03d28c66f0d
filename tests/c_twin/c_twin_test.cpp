// The C twin of this folder through the runner of this build, as a user runs an edition of their own: its
// presses pass the runner's checks, and `--count instructions` counts its phases by the names callgrind
// gives C functions, which carry no parameter list.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "suite/system/machine.h"
#include "suite/system/program_lookup.h"

namespace {

std::filesystem::path buildDir() {
  const char* dir = std::getenv("VANTREL_BUILD_DIR");
  return dir == nullptr ? std::filesystem::path() : std::filesystem::path(dir);
}

// A small bench press: ten trees of a thousand entries.
constexpr int kBudget = 1000;

class CTwin : public ::testing::Test {
 protected:
  void SetUp() override {
    if (buildDir().empty()) {
      GTEST_SKIP() << "VANTREL_BUILD_DIR is not set";
    }
    folder_ = std::filesystem::temp_directory_path() / ("vantrel-c-twin-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "plain-c.toml")
        << "name = \"plain-c\"\nfamily = \"c\"\ndesign = \"plain\"\n"
        << "program = \"" << VANTREL_C_TWIN << "\"\n"
        << "arguments = [\"--budget\", \"" << kBudget << "\"]\n"
        << "entries = " << 10 * kBudget << "\n"
        << "report = \"plain\"\nlist_box = \"ListBox1\"\n"
        << "[buttons]\ncreate = \"bCreateTree\"\nbench = \"bBenchCreate\"\n"
        << "[phases]\nconstruction = \"fill\"\nfind = \"find\"\n"
        << "destruction = \"release\"\n";
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // `vantrel ARGUMENTS` with the twin's file among the editions: the exit status; what it printed goes to
  // said().
  int vantrel(const std::string& arguments) const {
    const auto command = "VANTREL_EDITIONS=" + folder_.string() + " " +
                         (buildDir() / "bin/vantrel").string() + " " + arguments + " > " +
                         (folder_ / "out").string() + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string said() const {
    std::ifstream in(folder_ / "out");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path folder_;
};

TEST_F(CTwin, ItsPressesPassTheRunnersChecks) {
  ASSERT_EQ(vantrel("press plain-c create"), 0) << said();
  EXPECT_TRUE(said().starts_with("C: ###\n  ")) << said();
  ASSERT_EQ(vantrel("press plain-c bench --json"), 0) << said();
  const auto pressed = nlohmann::json::parse(said());
  EXPECT_EQ(pressed["lines"].size(), 40u);
  EXPECT_TRUE(pressed["messages"][0].get<std::string>().starts_with("Construction: ")) << pressed;
}

TEST_F(CTwin, ItsPhasesInstructionsAreCountedByTheirCNames) {
  if (suite::machineContext().sanitized) {
    GTEST_SKIP() << "a sanitizer build's twins do not run under valgrind";
  }
  const char* path = std::getenv("PATH");
  if (!suite::findProgram("valgrind", path == nullptr ? "" : path)) {
    GTEST_SKIP() << "valgrind is not installed";
  }
  const auto json = folder_ / "bench.json";
  ASSERT_EQ(vantrel("bench plain-c --count instructions --runs 1 --warmup 0 --quiet --export-json " +
                    json.string()),
            0)
      << said();
  std::ifstream in(json);
  const auto exported = nlohmann::json::parse(in);
  const auto& run = exported["runs"][0];
  ASSERT_EQ(run["ok"], true) << run["error"];
  for (const char* phase : {"construction", "find", "destruction"}) {
    EXPECT_GT(run["instructions"][phase].get<double>(), 10.0 * 10 * kBudget) << phase;
  }
  EXPECT_EQ(run["instructions"]["trees"], 10);
  EXPECT_GE(run["instructions"]["missed_search_calls"].get<int>(), 10);
}

}  // namespace
