// The store that a history test program tests, and the pieces its tests share: a new database for each
// test, the store beneath a history, a store that stops or fails at a chosen statement, and a forked child.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "suite/history/history.h"
#include "suite/history/history_location.h"
#include "suite/history/history_store.h"

namespace suite::testing {

class TestDatabases {
 public:
  virtual ~TestDatabases() = default;
  // A new, empty database; `folder` is the test's own temporary folder, for a store that keeps files.
  virtual HistoryLocation fresh(const std::filesystem::path& folder) = 0;
};

// The program's store: SQLite files, or databases on a throwaway PostgreSQL cluster. Each test program
// defines it.
TestDatabases& testDatabases();

// The store at `location` by itself, for a test that wraps it or looks beneath the history.
std::unique_ptr<HistoryStore> openStore(const HistoryLocation& location);

// Passes everything on to another store, and at the `at`-th statement of each transaction that writes
// (0: at its commit) calls `action` first: one that throws, or one that never returns.
class InterceptingStore final : public HistoryStore {
 public:
  InterceptingStore(std::unique_ptr<HistoryStore> inner, std::size_t at, std::function<void()> action);

  const std::string& name() const override { return inner_->name(); }
  std::string_view keyColumn() const override { return inner_->keyColumn(); }
  std::string patternCondition(std::string_view column, int parameter) const override {
    return inner_->patternCondition(column, parameter);
  }
  std::string patternText(std::span<const PatternPiece> pattern) const override {
    return inner_->patternText(pattern);
  }
  std::string_view tableNames() const override { return inner_->tableNames(); }
  void execute(std::string_view sql) override { inner_->execute(sql); }
  void query(std::string_view sql, std::span<const SqlValue> parameters, const RowReader& reader) override;
  void begin(TransactionKind kind) override;
  void commit() override;
  void rollback() noexcept override { inner_->rollback(); }

 private:
  std::unique_ptr<HistoryStore> inner_;
  std::size_t at_;
  std::function<void()> action_;
  bool writing_ = false;
  std::size_t statements_ = 0;
};

// The number of benches in the history at `location`, read afresh.
std::size_t benchesIn(const HistoryLocation& location);

// A child process forked to run `body`, which ends with the status `body` returns (an exception: 99).
// The child tells the parent lines through a pipe.
class ForkedChild {
 public:
  explicit ForkedChild(const std::function<int(int toParent)>& body);
  ~ForkedChild();
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;

  // The next line the child told, without its line feed; empty when it told no more within a minute.
  std::string readLine();
  // Waits for the child's end: its exit status, or 128 + the signal that ended it.
  int wait();
  void kill();

 private:
  pid_t pid_ = -1;
  int fromChild_ = -1;
  bool reaped_ = false;
  std::string pending_;
};

// Writes `line` and a line feed to `fd`, for the parent of a ForkedChild.
void tell(int fd, std::string_view line);

}  // namespace suite::testing
