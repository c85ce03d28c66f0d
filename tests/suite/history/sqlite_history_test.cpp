// The SQLite store's own cases: files that are no history, a full disk, where the default file lies; and
// the history's pieces that need no database.
#include "suite/history/sqlite_store.h"

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "suite/history/history.h"
#include "suite/history/history_columns.h"
#include "suite/history/history_error.h"
#include "tests/suite/history/history_databases.h"
#include "tests/suite/history/recorded_benches.h"
#include "tests/support/fake_twins.h"

namespace suite {

namespace testing {

class SqliteDatabases final : public TestDatabases {
 public:
  HistoryLocation fresh(const std::filesystem::path& folder) override {
    HistoryLocation location;
    location.file = folder / "history.sqlite";
    return location;
  }
};

TestDatabases& testDatabases() {
  static SqliteDatabases databases;
  return databases;
}

}  // namespace testing

namespace {

using testing::everyField;
using testing::everyFigure;

std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SqliteHistoryTest : public ::testing::Test {
 protected:
  SqliteHistoryTest() { location_.file = folder_.path() / "history.sqlite"; }

  // The fault that opening and reading the history throws; none when both succeed.
  std::optional<HistoryError> openingFault(HistoryAccess access) {
    try {
      openHistory(location_, access).read();
    } catch (const HistoryError& error) {
      return error;
    }
    return std::nullopt;
  }

  testing::FakeTwinDir folder_;
  HistoryLocation location_;
};

TEST_F(SqliteHistoryTest, AFileThatIsNoHistoryIsToldAndLeftAsItWas) {
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> spoil;
  } cases[] = {
      {"not a database",
       [](const std::filesystem::path& file) {
         std::ofstream out(file, std::ios::binary | std::ios::trunc);
         for (int i = 0; i < 200; ++i) {
           out << "these are the notes of someone, not a database; ";
         }
       }},
      {"damaged pages",
       [](const std::filesystem::path& file) {
         std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
         const auto size = static_cast<std::streamoff>(std::filesystem::file_size(file));
         out.seekp(8192);
         for (std::streamoff at = 8192; at < size - 4096; ++at) {
           out.put('\x5A');
         }
       }},
      {"cut short",
       [](const std::filesystem::path& file) {
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 3);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(location_.file);
    {
      auto history = openHistory(location_, HistoryAccess::Record);
      for (int i = 0; i < 20; ++i) {
        history.record(everyFigure(), everyField(), "bench " + std::to_string(i));
      }
    }
    c.spoil(location_.file);
    const auto spoilt = contentOf(location_.file);
    for (const auto access : {HistoryAccess::Record, HistoryAccess::Read}) {
      const auto fault = openingFault(access);
      ASSERT_TRUE(fault.has_value());
      EXPECT_EQ(fault->fault(), HistoryFault::Corrupt) << fault->what();
      EXPECT_EQ(exitStatus(fault->fault()), kExitHistoryCorrupt);
      const std::string line = fault->what();
      EXPECT_TRUE(line.starts_with(location_.file.string() + ": ")) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
    EXPECT_EQ(contentOf(location_.file), spoilt);
  }
}

TEST_F(SqliteHistoryTest, AFullDiskLeavesTheHistoryAsItWasAndSaysSo) {
  openHistory(location_, HistoryAccess::Record).record(everyFigure(), everyField(), "before");
  const auto before = contentOf(location_.file);
  testing::ForkedChild child([&](int toParent) {
    auto history = openHistory(location_, HistoryAccess::Record);
    // No file of this process grows past the history's size now: a write beyond fails as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(std::filesystem::file_size(location_.file)), RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      history.record(everyFigure(50), everyField(), "too big");
    } catch (const HistoryError& error) {
      testing::tell(toParent, std::to_string(exitStatus(error.fault())));
      testing::tell(toParent, error.what());
      return 0;
    }
    return 1;
  });
  EXPECT_EQ(child.readLine(), std::to_string(kExitHistoryFailed));
  const auto line = child.readLine();
  EXPECT_TRUE(line.starts_with(
      "the bench was not recorded, and the history is as it was: " + location_.file.string() + ": "))
      << line;
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(contentOf(location_.file), before);
  auto history = openHistory(location_, HistoryAccess::Read);
  EXPECT_EQ(history.store().rows("PRAGMA integrity_check")[0][0], SqlValue(std::string("ok")));
  const auto read = history.read();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].label, "before");
}

TEST_F(SqliteHistoryTest, AHistoryThatCannotBeOpenedIsToldAsUnreachable) {
  const struct {
    const char* what;
    std::filesystem::path file;
    HistoryAccess access;
    std::string said;
  } cases[] = {
      {"no file to read", folder_.path() / "none.sqlite", HistoryAccess::Read, ": there is no history there"},
      {"a folder", folder_.path(), HistoryAccess::Record, ": unable to open database file"},
      {"in a folder that is not there", folder_.path() / "none" / "history.sqlite", HistoryAccess::Record,
       ": unable to open database file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    location_.file = c.file;
    const auto fault = openingFault(c.access);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->fault(), HistoryFault::Unreachable);
    EXPECT_EQ(exitStatus(fault->fault()), kExitHistoryUnreachable);
    EXPECT_EQ(std::string(fault->what()), c.file.string() + c.said);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "none.sqlite"));
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "none"));
}

// Sets an environment variable while it lives, and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(SqliteHistoryTest, TheDefaultHistoryIsMadeInTheDataFolderWhenRecording) {
  const auto data = folder_.path() / "data";
  const ScopedVariable xdg("XDG_DATA_HOME", data.c_str());
  const auto located = historyLocation(std::nullopt);
  ASSERT_TRUE(std::holds_alternative<HistoryLocation>(located));
  const auto& location = std::get<HistoryLocation>(located);
  EXPECT_EQ(location.file, data / "vantrel" / "history.sqlite");
  EXPECT_TRUE(location.inDataFolder);
  // Reading makes nothing.
  EXPECT_THROW(openHistory(location, HistoryAccess::Read), HistoryError);
  EXPECT_FALSE(std::filesystem::exists(data));
  openHistory(location, HistoryAccess::Record).record(everyFigure(1), everyField(), "first");
  EXPECT_EQ(openHistory(location, HistoryAccess::Read).read().size(), 1u);
}

// Every column that the bench's fields name is one the migrations made, of the type and nullability its
// field asks for, and the tables hold no other: a field added to the lists without its migration fails
// here before any record does.
TEST_F(SqliteHistoryTest, TheMigrationsMakeTheColumnsTheFieldsName) {
  auto history = openHistory(location_, HistoryAccess::Record);
  const auto declared = [](std::string_view name, std::string_view type, bool nullable) {
    return std::string(name) + " " + std::string(type) + (nullable ? "" : " NOT NULL");
  };
  for (const auto& table : historyColumns()) {
    SCOPED_TRACE(std::string(table.table));
    std::set<std::string> made;
    std::set<std::string> named;
    for (const auto& row : history.store().rows("PRAGMA table_info(" + std::string(table.table) + ")")) {
      const auto& name = textValue(row[1]);
      const bool own = std::ranges::find(table.own, name) != table.own.end();
      made.insert(own ? name : declared(name, textValue(row[2]), integerValue(row[3]) == 0));
    }
    named.insert(table.own.begin(), table.own.end());
    for (const auto& column : table.fields) {
      named.insert(declared(column.name, column.type, column.nullable));
    }
    EXPECT_EQ(made, named);
  }
}

TEST(HistoryLocation, TheDefaultFileFollowsTheDataFolder) {
  const struct {
    const char* xdg;
    const char* home;
    std::optional<std::filesystem::path> file;
  } cases[] = {
      {"/data", "/h", "/data/vantrel/history.sqlite"},
      {"relative", "/h", "/h/.local/share/vantrel/history.sqlite"},
      {"", "/h", "/h/.local/share/vantrel/history.sqlite"},
      {nullptr, "/h", "/h/.local/share/vantrel/history.sqlite"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(defaultHistoryFile(c.xdg, c.home), c.file)
        << (c.xdg ? c.xdg : "none") << ", " << (c.home ? c.home : "none");
  }
}

TEST(HistoryLocation, AUriNamesAServerAndAnythingElseAFile) {
  const struct {
    std::string given;
    HistoryLocation::Kind kind;
    std::string name;
  } cases[] = {
      {"postgresql://ci@db.example/bench", HistoryLocation::Kind::PostgresServer,
       "postgresql://ci@db.example/bench"},
      {"postgres://ci:secret@db.example:5433/bench", HistoryLocation::Kind::PostgresServer,
       "postgres://ci:***@db.example:5433/bench"},
      {"postgresql://", HistoryLocation::Kind::PostgresServer, "postgresql://"},
      {"history.sqlite", HistoryLocation::Kind::SqliteFile, "history.sqlite"},
      {"postgresql:/not-a-uri", HistoryLocation::Kind::SqliteFile, "postgresql:/not-a-uri"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const auto located = historyLocation(c.given);
    ASSERT_TRUE(std::holds_alternative<HistoryLocation>(located));
    EXPECT_EQ(std::get<HistoryLocation>(located).kind, c.kind);
    EXPECT_EQ(std::get<HistoryLocation>(located).name(), c.name);
    EXPECT_FALSE(std::get<HistoryLocation>(located).inDataFolder);
  }
  EXPECT_EQ(std::get<std::string>(historyLocation(std::string())), "an empty name for the history");
}

TEST(HistoryLocation, APasswordIsNeverNamed) {
  const struct {
    const char* uri;
    const char* shown;
  } cases[] = {
      {"postgresql://u:pw@h/db", "postgresql://u:***@h/db"},
      {"postgresql://u:p%40w@h:5432/db?sslmode=require", "postgresql://u:***@h:5432/db?sslmode=require"},
      {"postgresql://u@h/db?password=pw&sslmode=require", "postgresql://u@h/db?password=***&sslmode=require"},
      {"postgresql:///db?host=/run/pg&password=pw", "postgresql:///db?host=/run/pg&password=***"},
      {"postgresql://h/db?sslpassword=keep", "postgresql://h/db?sslpassword=keep"},
      {"postgresql://h:5432/db", "postgresql://h:5432/db"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withoutPassword(c.uri), c.shown);
  }
}

TEST(HistoryQuery, ALabelPatternHasTwoWildcardsAndAnEscape) {
  using Kind = PatternPiece::Kind;
  const struct {
    const char* pattern;
    std::vector<std::pair<Kind, std::string>> pieces;
  } cases[] = {
      {"", {}},
      {"v1.0", {{Kind::Literal, "v1.0"}}},
      {"v1.*", {{Kind::Literal, "v1."}, {Kind::AnyText, ""}}},
      {"**a", {{Kind::AnyText, ""}, {Kind::Literal, "a"}}},
      {"a?b", {{Kind::Literal, "a"}, {Kind::AnyCharacter, ""}, {Kind::Literal, "b"}}},
      {"\\*\\?\\\\", {{Kind::Literal, "*?\\"}}},
      {"50%_off[", {{Kind::Literal, "50%_off["}}},
      {"end\\", {{Kind::Literal, "end\\"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::pair<Kind, std::string>> pieces;
    for (const auto& piece : labelPattern(c.pattern)) {
      pieces.emplace_back(piece.kind, piece.text);
    }
    EXPECT_EQ(pieces, c.pieces);
  }
}

TEST(HistoryQuery, ADateIsReadWithItsOffset) {
  using std::chrono::seconds;
  const struct {
    const char* date;
    std::optional<std::int64_t> moment;
  } cases[] = {
      {"2026-03-29T02:30:00+02:00", 1774744200},
      {"2026-03-29T00:30:00Z", 1774744200},
      {"2026-03-28T19:30:00-05:00", 1774744200},
      {"1970-01-01T00:00:00+00:00", 0},
      {"1883-11-18T12:00:00-07:52:58", -2717668800 + 7 * 3600 + 52 * 60 + 58},
      {"2026-02-29T00:00:00Z", std::nullopt},
      {"2026-03-29 02:30:00+02:00", std::nullopt},
      {"2026-03-29T02:30:00", std::nullopt},
      {"2026-03-29T24:00:00Z", std::nullopt},
      {"2026-03-29T02:30:00+0200", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    const auto moment = isoDateMoment(c.date);
    ASSERT_EQ(moment.has_value(), c.moment.has_value());
    if (moment) {
      EXPECT_EQ(moment->time_since_epoch().count(), *c.moment);
    }
  }
}

}  // namespace
}  // namespace suite
