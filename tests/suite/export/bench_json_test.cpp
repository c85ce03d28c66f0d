/*
 * Exports a small bench in several formats and checks the JSON's shape against its schema file and
 * single figures against values worked out from the runs. The bench of smallRun holds two
 * editions: a warm-up of each, then two measured rounds, whose last run failed. The tests pick
 * runs and results by position, so they depend on that order. allocatorRun extends the same bench
 * by a row for a second allocator and by instruction counts, and the Exports tests look for that
 * row in the JSON, CSV, Markdown, HTML, text summary and Google Benchmark outputs.
 */
#include "suite/export/bench_json.h"
#include "suite/export/bench_csv.h"
#include "suite/export/bench_markdown.h"
#include "suite/export/gbench_json.h"
#include "suite/export/html_report.h"
#include "suite/output/summary_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/schema_checker.h"
#include "tests/support/small_run.h"

namespace suite {
namespace {

using nlohmann::json;
using testing::smallRun;
using testing::someMachine;

testing::SchemaChecker benchSchema() {
  // The macro has to expand to a string literal, as it is joined with the path when compiled.
  return testing::SchemaChecker(VANTREL_SOURCE_DIR "/suite/export/vantrel-bench.schema.json");
}

TEST(BenchJson, MatchesItsSchemaAndCarriesEveryRun) {
  const auto exported = benchJson(smallRun(), someMachine());
  auto schema = benchSchema();
  EXPECT_EQ(schema.check(exported), std::vector<std::string>{});

  // Asserted rather than expected, since indexing a const json array past its end is undefined.
  ASSERT_EQ(exported["runs"].size(), 6u);
  // Warm-ups stay in the list of runs, marked as such, while the results further down leave them
  // out.
  EXPECT_EQ(exported["runs"][0]["warmup"], true);
  EXPECT_EQ(exported["runs"][5]["ok"], false);
  EXPECT_EQ(exported["runs"][5]["error"], "killed by signal 11 (Segmentation fault), \"quoted\"");
  EXPECT_EQ(exported["runs"][2]["report_ms"]["construction"], 800);

  // hyperfine's keys, in seconds of wall time over the measured successful runs.
  const auto& oop = exported["results"][0];
  EXPECT_EQ(oop["command"], "ostra-oop");
  ASSERT_EQ(oop["times"].size(), 2u);
  EXPECT_DOUBLE_EQ(oop["times"][0].get<double>(), 1.2);
  EXPECT_DOUBLE_EQ(oop["times"][1].get<double>(), 1.4);
  EXPECT_DOUBLE_EQ(oop["median"].get<double>(), 1.3);
  EXPECT_DOUBLE_EQ(oop["min"].get<double>(), 1.2);
  EXPECT_DOUBLE_EQ(oop["max"].get<double>(), 1.4);
  // The reports count milliseconds and the results seconds: constructions of 800 and 1000 ms have
  // their median at 0.9 s.
  EXPECT_DOUBLE_EQ(oop["phases"]["construction"]["median"].get<double>(), 0.9);
  const auto& plain = exported["results"][1];
  // One of this edition's two measured runs failed. The one time left has no spread, so its
  // standard deviation is null and not 0.
  EXPECT_EQ(plain["failed_runs"], 1);
  EXPECT_EQ(plain["times"].size(), 1u);
  EXPECT_TRUE(plain["stddev"].is_null());

  // hyperfine's user, system and exit codes, one exit code for each of the times.
  EXPECT_DOUBLE_EQ(oop["user"].get<double>(), 0.975);
  EXPECT_DOUBLE_EQ(oop["system"].get<double>(), 0.195);
  EXPECT_EQ(oop["exit_codes"], json::array({0, 0}));
  EXPECT_EQ(plain["exit_codes"], json::array({0}));
  // Two runs give no interval of their median.
  EXPECT_TRUE(oop["phases"]["construction"]["median_interval"].is_null());
  // The median absolute deviation: 0.8 s and 1.0 s each lie 0.1 s from their median, 0.9 s.
  EXPECT_DOUBLE_EQ(oop["phases"]["construction"]["mad"].get<double>(), 0.1);
  EXPECT_TRUE(plain["median_interval"].is_null());
  // A run that a signal ended has no exit code, so the field is null.
  EXPECT_EQ(exported["runs"][5]["exit_code"], nullptr);
  EXPECT_EQ(exported["runs"][2]["command"], "ostra-oop");
  EXPECT_EQ(exported["context"]["settings"]["rounds"], 2);

  ASSERT_EQ(exported["ratios"].size(), 1u);
  const auto& ratio = exported["ratios"][0];
  // A ratio is taken within a round, and the second round lacks a successful ostra-plain run. Only
  // the first counts: 800 ms over 400 ms is 2.0.
  EXPECT_DOUBLE_EQ(ratio["median_ratio"]["construction"].get<double>(), 2.0);
  EXPECT_EQ(ratio["rounds"]["construction"], 1);
  // One round gives no interval, and no test: its one difference is as likely either way.
  EXPECT_TRUE(ratio["interval"]["construction"].is_null());
  EXPECT_TRUE(ratio["p_value"]["construction"].is_null());
}

TEST(BenchJson, RepeatsPinningAndATargetPrecisionMatchTheSchemaToo) {
  auto result = smallRun();
  // The runs name their row by index, so those of row 1 now belong to a second row of the same
  // edition without being changed themselves.
  result.settings.rows[1] = result.settings.rows[0];
  result.settings.targetPrecision = 0.02;
  result.settings.cpus = {2, 3};
  result.settings.seed = 99;
  auto context = someMachine();
  context.ldPreload = "libmimalloc.so.2";
  context.warnings = {
      "the load average is 9.00 on 8 processors: other programs compete with the twins for them"};
  const auto exported = benchJson(result, context);
  EXPECT_EQ(benchSchema().check(exported), std::vector<std::string>{});
  // The second of two equal rows gets "#2" in its command, which tells the two apart, while its
  // edition keeps the plain name.
  EXPECT_EQ(exported["results"][1]["command"], "ostra-oop#2");
  EXPECT_EQ(exported["runs"][1]["command"], "ostra-oop#2");
  EXPECT_EQ(exported["runs"][1]["edition"], "ostra-oop");
  EXPECT_EQ(exported["ratios"][0]["kind"], "repeat");
  EXPECT_EQ(exported["context"]["settings"]["editions"], json::array({"ostra-oop", "ostra-oop#2"}));
  EXPECT_EQ(exported["context"]["settings"]["pinned_cpus"], json::array({2, 3}));
  EXPECT_EQ(exported["context"]["settings"]["seed"], 99);
  EXPECT_EQ(exported["context"]["settings"]["target_precision"], 0.02);
  EXPECT_EQ(exported["context"]["build"]["ld_preload"], "libmimalloc.so.2");
  EXPECT_EQ(exported["context"]["warnings"].size(), 1u);
}

TEST(BenchJson, SchemaCheckerFindsFaults) {
  auto exported = benchJson(smallRun(), someMachine());
  // One fault of each kind: a required key gone, a text where a number belongs, and a value
  // outside the allowed ones. Exactly three findings show that the checker does not simply accept
  // everything, on which the other tests rely.
  exported["runs"][0].erase("ok");
  exported["results"][0]["times"][0] = "fast";
  exported["ratios"][0]["kind"] = "other";
  EXPECT_EQ(benchSchema().check(exported).size(), 3u);
}

// smallRun with a second allocator's row of ostra-oop and every run counted.
BenchResult allocatorRun() {
  auto result = smallRun();
  result.settings.rows.push_back(benchRow(result.settings.rows[0].edition, Allocator::Jemalloc));
  result.settings.allocators = {Allocator::System, Allocator::Jemalloc};
  result.settings.instructionCounter = "valgrind";
  // Runs 2 and 4 are ostra-oop's two measured ones. Their copies become the new row's runs, so
  // each of its figures equals ostra-oop's and every ratio between the two is 1. The run is copied
  // before the push, which may move the vector's elements.
  for (std::size_t round = 0; round < 2; ++round) {
    RunRecord run = result.runs[2 + round * 2];
    run.row = 2;
    result.runs.push_back(run);
  }
  for (auto& run : result.runs) {
    // The third count grows with the round, so that the two rounds can be told apart in the
    // outputs.
    run.instructions = InstructionCounts{8000000, 7000000, 4000000 + run.round};
  }
  return result;
}

// The kind of a ratio comes from one place; each output that lists ratios names an allocator's as such.
TEST(Exports, AnAllocatorRatioIsLabelledAsSuchInEveryOutput) {
  const auto result = allocatorRun();
  const std::string label = "ostra-oop+jemalloc / ostra-oop";
  const auto exported = benchJson(result, someMachine());
  const auto ratio = std::ranges::find_if(exported["ratios"], [](const json& r) {
    return r["numerator"] == "ostra-oop+jemalloc" && r["denominator"] == "ostra-oop";
  });
  // The search has to succeed before its iterator is dereferenced below.
  ASSERT_NE(ratio, exported["ratios"].end());
  EXPECT_EQ((*ratio)["kind"], "allocator");
  EXPECT_NE(benchMarkdown(result).find("| " + label + " | allocator |"), std::string::npos);
  EXPECT_NE(benchSummary(result).find(label + " (allocator)"), std::string::npos);
  const std::optional<Comparison> none;
  EXPECT_NE(htmlReport(result, someMachine(), none).find("<td>" + label + "</td><td>allocator</td>"),
            std::string::npos);
}

TEST(Exports, NameTheAllocatorOfEveryRowAndTheInstructionsCounted) {
  const auto result = allocatorRun();
  const auto exported = benchJson(result, someMachine());
  EXPECT_EQ(benchSchema().check(exported), std::vector<std::string>{});
  EXPECT_EQ(exported["context"]["settings"]["allocators"], json({"system", "jemalloc"}));
  EXPECT_EQ(exported["context"]["settings"]["count"], "instructions");
  ASSERT_EQ(exported["results"].size(), 3u);
  EXPECT_EQ(exported["results"][0]["allocator"], "system");
  EXPECT_EQ(exported["results"][2]["command"], "ostra-oop+jemalloc");
  EXPECT_EQ(exported["results"][2]["allocator"], "jemalloc");
  // 8000000 instructions over 1000000 entries make 8.0 per entry, one value for each of the row's
  // two runs.
  EXPECT_EQ(exported["results"][2]["entries_per_run"], 1000000);
  EXPECT_EQ(exported["results"][2]["instructions_per_entry"]["construction"]["values"], json({8.0, 8.0}));
  EXPECT_EQ(exported["runs"].back()["allocator"], "jemalloc");
  // The last run is of round 1: 8000000 + 7000000 + 4000001.
  EXPECT_EQ(exported["runs"].back()["instructions"]["total"], 19000001);
  ASSERT_EQ(exported["ratios"].size(), 2u);
  EXPECT_EQ(exported["ratios"][1]["kind"], "allocator");
  EXPECT_EQ(exported["ratios"][1]["numerator"], "ostra-oop+jemalloc");
  EXPECT_EQ(exported["ratios"][1]["denominator"], "ostra-oop");

  // The leading newline ties the match to the start of a line. The CPU time of 1260 ms is the 1050
  // ms of user and the 210 ms of system time further along the line.
  const auto csv = benchCsv(result);
  EXPECT_NE(csv.find("\nostra-oop+jemalloc,ostra,oop,2,false,true,,1300,1000,100,200,1400.000,1260.000,20480,"
                     "1050.000,210.000,0,2.800,jemalloc,8000000,7000000,4000001\n"),
            std::string::npos)
      << csv;
  const auto markdown = benchMarkdown(result);
  EXPECT_NE(markdown.find("| `ostra-oop+jemalloc` | jemalloc | 900.0 | 100.0 |"), std::string::npos)
      << markdown;
  EXPECT_NE(markdown.find("| ostra-oop+jemalloc / ostra-oop | allocator | Construction | 1.00 | 1.000 |"),
            std::string::npos)
      << markdown;
  // Without warnings the heading is left out too; with some, the list ends the document.
  EXPECT_EQ(markdown.find("Warnings:"), std::string::npos);
  const auto warned = benchMarkdown(result, {"the pinned processor 2 was busy", "a second"});
  EXPECT_TRUE(warned.ends_with("\nWarnings:\n\n- the pinned processor 2 was busy\n- a second\n")) << warned;
  const auto gbench = gbenchJson(result, someMachine());
  // The last row's wall time closes the list of benchmarks, so this entry has to carry the second
  // allocator's label.
  EXPECT_EQ(gbench["benchmarks"].back()["label"], "allocator: jemalloc");
  EXPECT_EQ(gbench["benchmarks"].back()["run_name"], "ostra-oop+jemalloc/wall");
}

}  // namespace
}  // namespace suite
