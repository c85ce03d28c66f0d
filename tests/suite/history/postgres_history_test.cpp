// The PostgreSQL store's own cases, on one throwaway cluster that this program starts and stops: a server
// that cannot be reached, one that went away and came back; and the databases for the shared cases.
#include "suite/history/postgres_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "suite/export/saved_bench.h"
#include "suite/history/history.h"
#include "suite/history/history_error.h"
#include "tests/suite/history/history_databases.h"
#include "tests/suite/history/postgres_cluster.h"
#include "tests/suite/history/recorded_benches.h"
#include "tests/support/vantrel_run.h"

namespace suite {

namespace testing {

namespace {

std::unique_ptr<PostgresCluster> theCluster;

class PostgresEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    auto started = PostgresCluster::start();
    if (auto* missing = std::get_if<std::string>(&started)) {
      // CTest reads this line to count the program as skipped.
      std::cout << "PostgreSQL tests skipped: " << *missing << "\n";
      GTEST_SKIP() << *missing;
    }
    theCluster = std::move(std::get<std::unique_ptr<PostgresCluster>>(started));
  }
  void TearDown() override { theCluster.reset(); }
};

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);

class PostgresDatabases final : public TestDatabases {
 public:
  HistoryLocation fresh(const std::filesystem::path&) override {
    HistoryLocation location;
    location.kind = HistoryLocation::Kind::PostgresServer;
    location.connection = theCluster->newDatabase();
    return location;
  }
};

}  // namespace

TestDatabases& testDatabases() {
  static PostgresDatabases databases;
  return databases;
}

}  // namespace testing

namespace {

using testing::everyField;
using testing::everyFigure;
using testing::theCluster;

HistoryLocation server(const std::string& uri) {
  HistoryLocation location;
  location.kind = HistoryLocation::Kind::PostgresServer;
  location.connection = uri;
  return location;
}

TEST(PostgresHistory, AServerThatCannotBeReachedIsOneLineWithoutThePassword) {
  const struct {
    const char* what;
    std::string uri;
  } cases[] = {
      {"no server on the socket", theCluster->unreachableUri()},
      {"no such database", theCluster->uri("not_there")},
      {"no such user", theCluster->uri("postgres") + "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto location = server(c.uri);
    for (const auto access : {HistoryAccess::Record, HistoryAccess::Read}) {
      try {
        openHistory(location, access);
        ADD_FAILURE() << "opened";
      } catch (const HistoryError& error) {
        EXPECT_EQ(error.fault(), HistoryFault::Unreachable);
        EXPECT_EQ(exitStatus(error.fault()), kExitHistoryUnreachable);
        const std::string line = error.what();
        EXPECT_TRUE(line.starts_with(location.name() + " cannot be reached: ")) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
      }
    }
  }
}

TEST(PostgresHistory, ARecordWhileTheServerIsDownFailsAndOneAfterItCameBackLands) {
  const auto location = server(theCluster->newDatabase());
  auto history = openHistory(location, HistoryAccess::Record);
  history.record(everyFigure(), everyField(), "before");
  theCluster->stopServer();
  try {
    history.record(everyFigure(), everyField(), "while down");
    ADD_FAILURE() << "recorded";
  } catch (const HistoryError& error) {
    EXPECT_EQ(error.fault(), HistoryFault::Unreachable);
    EXPECT_TRUE(
        std::string(error.what()).starts_with("the bench was not recorded, and the history is as it was: "))
        << error.what();
  }
  theCluster->startServer();
  // The same history connects again by itself.
  history.record(everyFigure(), everyField(), "after");
  std::vector<std::string> labels;
  for (const auto& bench : history.read()) {
    labels.push_back(bench.label);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"before", "after"}));
}

// `vantrel record` and `vantrel history` through the command line, on the server.
TEST(PostgresHistory, RecordAndHistoryThroughTheCommandLine) {
  const auto uri = theCluster->newDatabase();
  testing::FakeTwinDir folder;
  const auto saved = folder.path() / "run.json";
  for (const auto* label : {"v1", "it's; DROP TABLE benches; --", "v3"}) {
    auto result = everyFigure(3);
    result.settings.instructionCounter.reset();  // timed, as the history shows
    for (auto& run : result.runs) {
      run.systemSeconds = 0.5;  // within what an export can hold
      run.instructions.reset();
    }
    std::ofstream(saved) << savedBenchJson(result, everyField()).dump();
    const auto recorded = testing::runVantrel({"record", saved.string(), "--history", uri, "--label", label});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_NE(recorded.out.find("Recorded as bench"), std::string::npos) << recorded.out;
  }
  const auto trends = folder.path() / "trends.json";
  const auto shown = testing::runVantrel(
      {"history", "--history", uri, "--machine", "bench-host", "--export-json", trends.string()});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("3 benches of bench-host"), std::string::npos) << shown.out;
  std::ifstream in(trends);
  const auto exported = nlohmann::json::parse(in);
  ASSERT_FALSE(exported["trends"].empty());
  std::vector<std::string> labels;
  for (const auto& bench : exported["trends"][0]["benches"]) {
    labels.push_back(bench["label"]);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"v1", "it's; DROP TABLE benches; --", "v3"}));
  const auto unreachable = testing::runVantrel({"history", "--history", theCluster->unreachableUri()});
  EXPECT_EQ(unreachable.status, kExitHistoryUnreachable) << unreachable.err;
}

}  // namespace
}  // namespace suite
