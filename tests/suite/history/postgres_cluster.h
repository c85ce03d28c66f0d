// A throwaway PostgreSQL cluster for the tests: made by initdb in a temporary folder and served by pg_ctl
// on a Unix socket in that folder only, never on the network. The server refuses to run as root, so when
// the tests run as root it runs as the unprivileged user "nobody", owner of the folder. Dropped, it is
// stopped and its folder removed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tests/support/fake_twins.h"

namespace suite::testing {

class PostgresCluster {
 public:
  // A running cluster; when the server's programs are not installed, why not. A server that is installed
  // but does not start throws std::runtime_error with its output.
  static std::variant<std::unique_ptr<PostgresCluster>, std::string> start();

  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // The URI of `database` on this cluster, as the history takes it.
  std::string uri(std::string_view database) const;
  // A new empty database, by its URI.
  std::string newDatabase();
  // The URI of a database on a socket folder where no server listens.
  std::string unreachableUri() const;

  void stopServer();
  void startServer();

 private:
  explicit PostgresCluster(std::filesystem::path programs);

  // Runs a server program as the cluster's user; a failure throws std::runtime_error with its output.
  void run(const std::string& program, std::vector<std::string> arguments);

  std::filesystem::path programs_;  // the folder of initdb and pg_ctl
  FakeTwinDir folder_;              // the data, the socket and the server's log
  std::filesystem::path data_;
  bool asNobody_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool running_ = false;
  int databases_ = 0;
};

}  // namespace suite::testing
