/*
 * Opens stores for history tests and gives those tests two ways to interrupt a write: an action
 * run inside a transaction, and a separate process that can be killed. The intercepting store
 * counts statements from each begin and runs its action before the chosen one is passed on. The
 * forked child reports through a pipe, whose lines the parent reads before it kills the child or
 * waits for its end.
 */
#include "tests/suite/history/history_databases.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <stdexcept>

#include "suite/history/postgres_store.h"
#include "suite/history/sqlite_store.h"

namespace suite::testing {

std::unique_ptr<HistoryStore> openStore(const HistoryLocation& location) {
  if (location.kind == HistoryLocation::Kind::PostgresServer) {
    return std::make_unique<PostgresStore>(location.connection, location.name());
  }
  return std::make_unique<SqliteStore>(location.file, SqliteStore::Opening::CreateIfMissing);
}

InterceptingStore::InterceptingStore(std::unique_ptr<HistoryStore> inner, std::size_t at,
                                     std::function<void()> action)
    : inner_(std::move(inner)), at_(at), action_(std::move(action)) {}

void InterceptingStore::query(std::string_view sql, std::span<const SqlValue> parameters,
                              const RowReader& reader) {
  // The count rises before the comparison, so the first statement is 1 and an `at_` of 0 never
  // matches here, only in commit().
  if (writing_ && ++statements_ == at_) {
    action_();
  }
  inner_->query(sql, parameters, reader);
}

void InterceptingStore::begin(TransactionKind kind) {
  inner_->begin(kind);
  writing_ = kind == TransactionKind::Write;
  statements_ = 0;
}

void InterceptingStore::commit() {
  if (writing_ && at_ == 0) {
    action_();
  }
  inner_->commit();
}

std::size_t benchesIn(const HistoryLocation& location) {
  return openHistory(location, HistoryAccess::Read).read().size();
}

ForkedChild::ForkedChild(const std::function<int(int toParent)>& body) {
  int pipe[2];
  if (::pipe(pipe) != 0) {
    throw std::runtime_error("no pipe for a child");
  }
  pid_ = fork();
  if (pid_ < 0) {
    throw std::runtime_error("no child");
  }
  if (pid_ == 0) {
    close(pipe[0]);
    // Stays 99 when `body` throws, since the assignment below is then never reached.
    int status = 99;
    try {
      status = body(pipe[1]);
    } catch (const std::exception& error) {
      std::cerr << "the child failed: " << error.what() << "\n";
    }
    // Without the parent's exit handlers: the test framework's and the sanitizers' are the parent's.
    _exit(status);
  }
  // While the parent held this write end open, its reads would never see end of file after the
  // child's end.
  close(pipe[1]);
  fromChild_ = pipe[0];
}

ForkedChild::~ForkedChild() {
  // Once reaped, the pid may belong to another process, so it must not be signalled.
  if (!reaped_) {
    kill();
    wait();
  }
  close(fromChild_);
}

std::string ForkedChild::readLine() {
  while (true) {
    // One read may bring several lines: after "a\nb\n", this call returns "a" and the next finds
    // "b" without polling.
    const auto end = pending_.find('\n');
    if (end != std::string::npos) {
      auto line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    pollfd ready{fromChild_, POLLIN, 0};
    if (poll(&ready, 1, 60000) <= 0) {
      return {};
    }
    char buffer[4096];
    const auto got = read(fromChild_, buffer, sizeof buffer);
    if (got <= 0) {
      return {};
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

int ForkedChild::wait() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  // A child ended by SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ForkedChild::kill() {
  ::kill(pid_, SIGKILL);
}

void tell(int fd, std::string_view line) {
  std::string text(line);
  text += '\n';
  for (std::size_t done = 0; done < text.size();) {
    // A pipe may take only part of the text, so the next write resumes at `done`.
    const auto wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote <= 0) {
      return;
    }
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace suite::testing
