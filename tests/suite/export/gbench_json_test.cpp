/*
 * Checks the export in Google Benchmark's JSON format in two ways. The streaming writer must give
 * byte for byte the text of the document built in memory, and that document must hold an entry for
 * each repetition and each aggregate, grouped here by name.
 */
#include "suite/export/gbench_json.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "suite/util/json_text.h"
#include "tests/support/small_run.h"

namespace suite {
namespace {

using nlohmann::json;
using testing::smallRun;
using testing::someMachine;

// Written entry by entry, the file is the text of the whole document: with runs, and with none that
// succeeded.
TEST(GbenchJson, WrittenAsItIsMadeItIsTheWholeDocumentsText) {
  // With every run failed there is nothing to repeat or aggregate, and the streamed text must
  // still match, down to its brackets and commas.
  auto failed = smallRun();
  for (auto& run : failed.runs) {
    run.error = "killed by signal 11";
  }
  for (const auto& result : {smallRun(), failed}) {
    std::ostringstream written;
    writeGbenchJson(result, someMachine(), written);
    EXPECT_EQ(written.str(), dumpJson(gbenchJson(result, someMachine()), 2) + "\n");
  }
}

TEST(GbenchJson, RepetitionsAndAggregatesPerEditionAndMetric) {
  const auto exported = gbenchJson(smallRun(), someMachine());
  EXPECT_EQ(exported["context"]["num_cpus"], 8);
  EXPECT_EQ(exported["context"]["library_build_type"], "release");
  std::map<std::string, std::vector<json>> byName;
  for (const auto& benchmark : exported["benchmarks"]) {
    for (const char* key :
         {"name", "run_name", "run_type", "repetitions", "threads", "iterations", "real_time", "cpu_time",
          "time_unit", "family_index", "per_family_instance_index"}) {
      EXPECT_TRUE(benchmark.contains(key)) << key << " in " << benchmark.dump();
    }
    // Repetitions of one metric share a name, so each list keeps them in the order of the file.
    byName[benchmark["name"]].push_back(benchmark);
  }
  const auto& construction = byName["ostra-oop/construction"];
  ASSERT_EQ(construction.size(), 2u);
  for (std::size_t i = 0; i < construction.size(); ++i) {
    EXPECT_EQ(construction[i]["run_type"], "iteration");
    EXPECT_EQ(construction[i]["repetition_index"], i);
    EXPECT_EQ(construction[i]["repetitions"], 2);
    EXPECT_EQ(construction[i]["time_unit"], "ms");
  }
  EXPECT_EQ(construction[1]["real_time"], 1000.0);
  // Looking up a further name may insert it, but a std::map leaves references to its other
  // elements valid, so `construction` can still be used.
  const auto& median = byName["ostra-oop/construction_median"];
  ASSERT_EQ(median.size(), 1u);
  EXPECT_EQ(median[0]["run_type"], "aggregate");
  EXPECT_EQ(median[0]["aggregate_name"], "median");
  EXPECT_EQ(median[0]["run_name"], "ostra-oop/construction");
  EXPECT_EQ(median[0]["real_time"], 900.0);
  // The wall time's CPU time is the process's own.
  EXPECT_NEAR(byName["ostra-oop/wall"][0]["cpu_time"].get<double>(), 1080.0, 1e-9);
  // The failed run leaves a single repetition, and the aggregates are written even for that one.
  EXPECT_EQ(byName["ostra-plain/find"].size(), 1u);
  EXPECT_TRUE(byName.contains("ostra-plain/find_mean"));
}

}  // namespace
}  // namespace suite
