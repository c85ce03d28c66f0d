#include "suite/analysis/comparison.h"
#include "suite/export/bench_json_reader.h"
#include "suite/output/comparison_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "suite/export/bench_json.h"
#include "suite/run/metrics.h"
#include "tests/support/fake_twins.h"

namespace suite {
namespace {

using nlohmann::json;

const Edition kOop{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds};
const Edition kPlain{"ostra-plain", "ostra", "plain", ReportFormat::MinutesSeconds};

// `rounds` rounds of both editions; ostra-oop's construction takes `construction` ms plus a little noise.
BenchResult benchOf(std::uint64_t construction, std::size_t rounds = 20) {
  BenchResult result;
  result.settings.rows = {benchRow(kOop), benchRow(kPlain)};
  result.settings.runs = rounds;
  result.rounds = rounds;
  for (std::size_t round = 0; round < rounds; ++round) {
    for (std::size_t e = 0; e < 2; ++e) {
      RunRecord run;
      run.edition = e;
      run.round = round;
      const std::uint64_t noise = (round * 7 + e * 3) % 5;
      run.phases = {300 + noise, (e == 0 ? construction : 90) + noise, 50, 200};
      run.wallSeconds = 0.35 + static_cast<double>(noise) / 1000;
      run.cpuSeconds = run.wallSeconds;
      run.peakResidentKiB = 13000;
      run.exitCode = 0;
      result.runs.push_back(run);
    }
  }
  return result;
}

MachineContext machine(std::string compiler = "g++ 12.2.0") {
  MachineContext context;
  context.cpuModel = "Some CPU";
  context.compiler = std::move(compiler);
  context.buildType = "Release";
  return context;
}

ExportedBench recordOf(const BenchResult& result, const MachineContext& context, const std::string& name) {
  auto read = readExportedBench(benchJson(result, context), name);
  EXPECT_TRUE(std::holds_alternative<ExportedBench>(read)) << std::get<std::string>(read);
  return std::get<ExportedBench>(read);
}

const Change& find(const Comparison& comparison, const std::string& command, Metric metric) {
  const auto it = std::ranges::find_if(comparison.changes, [&](const Change& change) {
    return change.command == command && change.figure->key == metricInfo(metric).key;
  });
  EXPECT_NE(it, comparison.changes.end());
  return *it;
}

TEST(Compare, AFileWithItselfIsNoChangeEverywhere) {
  const auto record = recordOf(benchOf(90), machine(), "old.json");
  const auto comparison = compare(record, record, {});
  EXPECT_TRUE(comparison.contextWarnings.empty());
  ASSERT_EQ(comparison.changes.size(), 2 * metricInfos().size());
  for (const auto& change : comparison.changes) {
    EXPECT_EQ(change.verdict, Verdict::NoChange) << change.command << " " << change.figure->key;
    EXPECT_EQ(change.change, 0);
  }
  EXPECT_FALSE(comparison.anyRegression());
}

TEST(Compare, AFasterBuildIsImprovedAndASlowerOneRegressed) {
  const auto old = recordOf(benchOf(90), machine(), "old.json");
  const auto faster = recordOf(benchOf(70), machine(), "new.json");
  const auto better = compare(old, faster, {});
  const auto& construction = find(better, "ostra-oop", Metric::Construction);
  EXPECT_EQ(construction.verdict, Verdict::Improved);
  EXPECT_DOUBLE_EQ(*construction.before, 92);
  EXPECT_DOUBLE_EQ(*construction.after, 72);
  EXPECT_LT(*construction.pValue, 1e-6);
  EXPECT_LT(construction.interval->high, -0.02);
  EXPECT_EQ(find(better, "ostra-plain", Metric::Construction).verdict, Verdict::NoChange);
  EXPECT_FALSE(better.anyRegression());
  const auto worse = compare(faster, old, {});
  EXPECT_EQ(find(worse, "ostra-oop", Metric::Construction).verdict, Verdict::Regressed);
  EXPECT_TRUE(worse.anyRegression());
}

TEST(Compare, AChangeWithinTheNoiseThresholdIsNoChange) {
  const auto old = recordOf(benchOf(90), machine(), "old.json");
  // 2 ms more: the interval of the change, [+1.1%, +3.3%], reaches within +-2 %.
  const auto slightly = recordOf(benchOf(92), machine(), "new.json");
  EXPECT_EQ(find(compare(old, slightly, {}), "ostra-oop", Metric::Construction).verdict, Verdict::NoChange);
  CompareSettings strict;
  strict.noiseThreshold = 0;
  strict.significance = 0.5;
  EXPECT_EQ(find(compare(old, slightly, strict), "ostra-oop", Metric::Construction).verdict,
            Verdict::Regressed);
}

TEST(Compare, FewRunsAreNotSignificant) {
  const auto old = recordOf(benchOf(90, 2), machine(), "old.json");
  const auto faster = recordOf(benchOf(70, 2), machine(), "new.json");
  // Two runs against two can never be apart by chance less often than one time in three, and the text
  // says so.
  const auto comparison = compare(old, faster, {});
  EXPECT_EQ(find(comparison, "ostra-oop", Metric::Construction).verdict, Verdict::NoChange);
  const auto text = comparisonText(comparison, old, faster, {});
  EXPECT_NE(
      text.find("With 2 and 2 runs no p-value can fall below 0.05 (the least is 0.333), so no change of "
                "them counts;\n4 runs on each side can reach it.\n"),
      std::string::npos)
      << text;
  const auto many = recordOf(benchOf(90), machine(), "many.json");
  EXPECT_EQ(comparisonText(compare(many, many, {}), many, many, {}).find("can reach it"), std::string::npos);
}

TEST(Compare, ContextDifferencesAndMissingEditionsAreTold) {
  auto oopOnly = benchOf(90);
  oopOnly.settings.rows = {benchRow(kOop), benchRow(kOop)};
  oopOnly.settings.cpus = {2, 3};
  auto preloaded = machine("g++ 13.1.0");
  preloaded.ldPreload = "libmimalloc.so.2";
  const auto old = recordOf(benchOf(90), machine(), "old.json");
  const auto now = recordOf(oopOnly, preloaded, "new.json");
  const auto comparison = compare(old, now, {});
  EXPECT_EQ(comparison.contextWarnings,
            (std::vector<std::string>{
                "the compiler differs: \"g++ 12.2.0\" in old.json, \"g++ 13.1.0\" in new.json",
                "the allocator (LD_PRELOAD) differs: none in old.json, \"libmimalloc.so.2\" in new.json",
                "the pinned processors differ: [] in old.json, [2,3] in new.json"}));
  EXPECT_EQ(comparison.onlyBefore, std::vector<std::string>{"ostra-plain"});
  EXPECT_EQ(comparison.onlyAfter, std::vector<std::string>{"ostra-oop#2"});
  const auto text = comparisonText(comparison, old, now, {});
  EXPECT_TRUE(text.starts_with("warning: the compiler differs")) << text;
  EXPECT_NE(text.find("ostra-plain is only in old.json\n"), std::string::npos) << text;
}

TEST(Compare, TheTextHasOneRowPerEditionAndMetric) {
  const auto old = recordOf(benchOf(90), machine(), "old.json");
  const auto faster = recordOf(benchOf(70), machine(), "new.json");
  const auto text = comparisonText(compare(old, faster, {}), old, faster, {});
  EXPECT_NE(text.find("vantrel compare: old.json to new.json\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ostra-oop    Construction [ms]   92.0   72.0  -21.7%  ["), std::string::npos) << text;
  EXPECT_NE(text.find("<0.001  improved\n"), std::string::npos) << text;
  EXPECT_NE(text.find("1 improved, 0 regressed, 13 no change."), std::string::npos) << text;
}

TEST(ReadBenchRecord, RefusesWhatIsNotAnExport) {
  const struct {
    json exported;
    const char* cause;
  } cases[] = {
      {json::array(), "x.json is not a vantrel bench export: it has no schema_version"},
      {json{{"schema_version", 9}, {"results", json::array()}},
       "x.json is of schema version 9, which this vantrel does not know"},
      {json{{"schema_version", 2}}, "x.json is not a vantrel bench export: it has no results"},
      {json{{"schema_version", 2}, {"results", json::array({json{{"command", "a"}}})}},
       "x.json is not a vantrel bench export: "},
  };
  for (const auto& c : cases) {
    const auto read = readExportedBench(c.exported, "x.json");
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.exported.dump();
    EXPECT_TRUE(std::get<std::string>(read).starts_with(c.cause)) << std::get<std::string>(read);
  }
  testing::FakeTwinDir dir;
  std::ofstream(dir.path() / "bad.json") << "{ not json";
  const auto notJson = readBenchFile((dir.path() / "bad.json").string());
  EXPECT_EQ(std::get<std::string>(notJson), (dir.path() / "bad.json").string() + " is not JSON");
}

}  // namespace
}  // namespace suite
