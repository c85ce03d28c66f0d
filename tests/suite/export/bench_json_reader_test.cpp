/*
 * Checks that a bench export is either read into an ExportedBench or refused with a text that
 * names the file and the cause. The valid input comes from the real writer, benchJson, and most
 * bad inputs are that same export with one value replaced, so writer and reader are held to one
 * format. Both readers return a variant, whose string alternative is the refusal. The later tests
 * go through readBenchFile, which adds the failures of a file on disk: text that is no JSON, and
 * nesting that is too deep.
 */
#include "suite/export/bench_json_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <variant>

#include "suite/export/bench_json.h"
#include "tests/support/fake_twins.h"

namespace suite {
namespace {

using nlohmann::json;

// A small export of one run of one edition, as the bench writes it.
json exported() {
  BenchResult result;
  result.settings.rows = {benchRow(Edition{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds})};
  result.settings.runs = 1;
  result.rounds = 1;
  RunRecord run;
  // The first figure is the sum of the other three: 300 = 100 + 50 + 150.
  run.phases = {300, 100, 50, 150};
  run.wallSeconds = 0.35;
  run.peakResidentKiB = 13000;
  run.exitCode = 0;
  result.runs.push_back(run);
  MachineContext context;
  context.date = "2026-12-24T12:00:00+01:00";
  return benchJson(result, context);
}

// Builds a fresh export on each call, so one case can't affect the next. The pointer addresses the
// value to replace, as in "/results/0/command"; passing nullptr leaves the key in place with a
// JSON null.
json with(const char* pointer, json value) {
  auto out = exported();
  out[json::json_pointer(pointer)] = std::move(value);
  return out;
}

TEST(ReadExportedBench, TakesTheExpectedTypesOrNamesTheField) {
  // Each case breaks one field, and its cause must give the full path to it, array index included.
  // 4294967298 is 2^32 + 2, so a reader that narrowed it to 32 bits would take it for the known
  // version 2. A version of 2.5 counts as having none. The time 1e308 is finite in seconds but
  // would overflow to infinity when multiplied by 1000 for milliseconds.
  const struct {
    const char* name;
    json file;
    std::string cause;  // the failure, after "x.json "
  } cases[] = {
      {"context a number", with("/context", 5),
       "is not a vantrel bench export: its \"context\" is not an object"},
      {"date a number", with("/context", {{"date", 5}}),
       "is not a vantrel bench export: its \"context.date\" is not a text"},
      {"schema version wrapping onto 2", with("/schema_version", 4294967298u),
       "is of schema version 4294967298, which this vantrel does not know"},
      {"schema version negative", with("/schema_version", -2),
       "is of schema version -2, which this vantrel does not know"},
      {"schema version a fraction", with("/schema_version", 2.5),
       "is not a vantrel bench export: it has no schema_version"},
      {"a row that is no object", with("/results/0", "ostra-oop"),
       "is not a vantrel bench export: its \"results[0]\" is not an object"},
      {"a command that is no text", with("/results/0/command", 7),
       "is not a vantrel bench export: its \"results[0].command\" is not a text"},
      {"phases missing", with("/results/0/phases", nullptr),
       "is not a vantrel bench export: its \"results[0].phases\" is not an object"},
      {"times no array", with("/results/0/phases/wall/times", 0.35),
       "is not a vantrel bench export: its \"results[0].phases.wall.times\" is not an array"},
      {"a time that is a text", with("/results/0/phases/wall/times/0", "0.35"),
       "is not a vantrel bench export: its \"results[0].phases.wall.times[0]\" is not a number"},
      {"a negative time", with("/results/0/phases/construction/times/0", -0.1),
       "is not a vantrel bench export: its \"results[0].phases.construction.times[0]\" is -0.1, which is no "
       "time or size measured"},
      {"a time beyond any clock", with("/results/0/phases/wall/times/0", 1e308),
       "is not a vantrel bench export: its \"results[0].phases.wall.times[0]\" is 1e+308, which is no time "
       "or "
       "size measured"},
      {"a negative peak", with("/results/0/peak_rss_kib/values/0", -1),
       "is not a vantrel bench export: its \"results[0].peak_rss_kib.values[0]\" is -1, which is no time or "
       "size measured"},
  };
  for (const auto& c : cases) {
    const auto read = readExportedBench(c.file, "x.json");
    // Asserted first, because std::get throws when the variant holds the other alternative.
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.name;
    EXPECT_EQ(std::get<std::string>(read), "x.json " + c.cause) << c.name;
  }
  // The unpatched export has to pass; otherwise a reader that refuses everything would satisfy the
  // cases above.
  const auto read = readExportedBench(exported(), "x.json");
  ASSERT_TRUE(std::holds_alternative<ExportedBench>(read)) << std::get<std::string>(read);
  EXPECT_EQ(std::get<ExportedBench>(read).date, "2026-12-24T12:00:00+01:00");
  // The file holds seconds and the samples are milliseconds: 0.35 becomes 350.
  EXPECT_DOUBLE_EQ(std::get<ExportedBench>(read).rows.at(0).samples.at("wall").at(0), 350);
}

// These documents are wrong as a whole rather than in one patched field. Causes are compared as
// prefixes, since the last case leaves open which of the row's lacking fields is named.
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
  // The temporary stream closes at the end of this statement, so the text is on disk before it is
  // read.
  std::ofstream(dir.path() / "bad.json") << "{ not json";
  const auto notJson = readBenchFile((dir.path() / "bad.json").string());
  EXPECT_EQ(std::get<std::string>(notJson), (dir.path() / "bad.json").string() + " is not JSON");
}

TEST(ReadBenchFile, RefusesAFileNestedDeeperThanAnExport) {
  testing::FakeTwinDir dir;
  const auto path = (dir.path() / "deep.json").string();
  // 17 arrays alone pass the limit of 16 levels, before the enclosing object is counted. The two
  // large depths would exhaust a usual stack if the nesting were followed by recursion, so they
  // must end in the same plain refusal.
  for (const std::size_t depth : {17u, 100000u, 1000000u}) {
    {
      // The inner block closes the stream, which flushes the file before readBenchFile opens it.
      std::ofstream out(path);
      out << R"({"schema_version":2,"results":[],"context":)" << std::string(depth, '[')
          << std::string(depth, ']') << "}";
    }
    const auto read = readBenchFile(path);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << depth;
    EXPECT_EQ(std::get<std::string>(read), path + " nests deeper than 16 levels") << depth;
  }
  // Overwrites the deep file with a real export, which shows that the limit leaves room for the
  // nesting an export itself needs.
  std::ofstream(path) << exported().dump();
  EXPECT_TRUE(std::holds_alternative<ExportedBench>(readBenchFile(path)));
}

}  // namespace
}  // namespace suite
