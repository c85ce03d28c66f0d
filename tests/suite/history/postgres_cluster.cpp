/*
 * Finds the installed PostgreSQL server programs and uses them to create, start, stop and address
 * a private cluster. start() drives the sequence: locate the programs, prepare the folder and its
 * owner, run initdb, then start the server. The server programs go through run(), which switches
 * user when needed, waits with a limit and turns failure into an exception. running_ follows the
 * start and stop calls so that the destructor stops only a server still up. Creating a database
 * needs the server running.
 */
#include "tests/suite/history/postgres_cluster.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "suite/history/postgres_store.h"
#include "suite/system/process.h"
#include "suite/system/program_lookup.h"

namespace suite::testing {

namespace {

// Debian keeps the server's programs off PATH, one folder per major version.
constexpr const char* kDebianServers = "/usr/lib/postgresql";
// Longer than the 60 seconds pg_ctl is given to wait for the server, so pg_ctl can report its own
// failure first.
constexpr std::chrono::seconds kProgramTimeout{120};

// The folder holding both initdb and pg_ctl: on PATH, else Debian's newest.
std::optional<std::filesystem::path> serverPrograms() {
  const char* path = std::getenv("PATH");
  if (const auto found = findProgram("pg_ctl", path ? path : ""); found) {
    // Links are resolved first, so a pg_ctl linked into a PATH folder leads to the folder it
    // really lives in, where initdb is looked for.
    const auto folder = std::filesystem::canonical(*found).parent_path();
    if (std::filesystem::exists(folder / "initdb")) {
      return folder;
    }
  }
  std::vector<std::pair<int, std::filesystem::path>> versions;
  std::error_code error;
  // With the error code passed, a missing folder yields an empty loop and not an exception.
  for (const auto& entry : std::filesystem::directory_iterator(kDebianServers, error)) {
    const auto folder = entry.path() / "bin";
    if (std::filesystem::exists(folder / "initdb") && std::filesystem::exists(folder / "pg_ctl")) {
      // Versions are compared as numbers: as text, "9" would come after "15".
      versions.emplace_back(std::atoi(entry.path().filename().c_str()), folder);
    }
  }
  if (versions.empty()) {
    return std::nullopt;
  }
  return std::max_element(versions.begin(), versions.end())->second;
}

// A file that cannot be opened reads as empty, which run() relies on when there is no server log
// yet.
std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::variant<std::unique_ptr<PostgresCluster>, std::string> PostgresCluster::start() {
  const auto programs = serverPrograms();
  if (!programs) {
    return std::string(
        "the PostgreSQL server's programs (initdb, pg_ctl) are not installed: "
        "install the Debian package postgresql");
  }
  // The constructor is private, which rules out make_unique. Owned from here on, the cluster
  // removes its folder even if a step below throws.
  std::unique_ptr<PostgresCluster> cluster(new PostgresCluster(*programs));
  cluster->run("initdb", {"--pgdata=" + cluster->data_.string(), "--username=vantrel", "--auth=trust",
                          "--encoding=UTF8", "--locale=C", "--no-sync"});
  cluster->startServer();
  return cluster;
}

PostgresCluster::PostgresCluster(std::filesystem::path programs)
    : programs_(std::move(programs)), data_(folder_.path() / "data") {
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
      throw std::runtime_error("the tests run as root, and there is no user \"nobody\" to run the server");
    }
    // Set before anything is run, so initdb also runs as this user and the data belongs to the
    // account that will serve it.
    asNobody_ = true;
    uid_ = nobody->pw_uid;
    gid_ = nobody->pw_gid;
    if (chown(folder_.path().c_str(), uid_, gid_) != 0) {
      throw std::runtime_error("cannot give " + folder_.path().string() + " to the user \"nobody\"");
    }
  }
}

PostgresCluster::~PostgresCluster() {
  if (running_) {
    try {
      // Immediate mode skips the orderly shutdown, as the data is about to be deleted. An
      // exception must not leave a destructor, hence the catch.
      run("pg_ctl", {"stop", "--pgdata=" + data_.string(), "--mode=immediate", "--wait"});
    } catch (const std::exception&) {
      // The folder goes all the same; a server left behind ends when its folder is gone.
    }
  }
}

void PostgresCluster::run(const std::string& program, std::vector<std::string> arguments) {
  auto executable = (programs_ / program).string();
  if (asNobody_) {
    const char* path = std::getenv("PATH");
    const auto setpriv = findProgram("setpriv", path ? path : "");
    if (!setpriv) {
      throw std::runtime_error(
          "the tests run as root, and setpriv is not there to run the server as \"nobody\"");
    }
    // The real program is copied into the arguments after "--" before `executable` is replaced by
    // setpriv, so the order of these two statements matters.
    arguments.insert(arguments.begin(), {"--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
                                         "--clear-groups", "--", executable});
    executable = setpriv->string();
  }
  auto started = Process::start(executable, arguments);
  if (auto* failed = std::get_if<std::string>(&started)) {
    throw std::runtime_error(program + " did not start: " + *failed);
  }
  auto& process = std::get<Process>(started);
  const auto exit = process.wait(Clock::now() + kProgramTimeout);
  // No exit at all means that the time ran out. The server writes to its log and not to pg_ctl's
  // output, so the message carries both.
  if (!exit || !exit->exitedNormally()) {
    throw std::runtime_error(program + " failed (" + (exit ? exit->describe() : std::string("timed out")) +
                             "): " + process.errorOutput() + contentOf(folder_.path() / "server.log"));
  }
}

void PostgresCluster::startServer() {
  // Only the socket in the folder: no TCP port, so that nothing of another cluster's is in the way.
  run("pg_ctl",
      {"start", "--pgdata=" + data_.string(), "--log=" + (folder_.path() / "server.log").string(), "--wait",
       "--timeout=60", "--options=-k " + folder_.path().string() + " -c listen_addresses= -c fsync=off"});
  running_ = true;
}

void PostgresCluster::stopServer() {
  // Fast mode disconnects clients but shuts down cleanly, so startServer can bring the same data
  // up again.
  run("pg_ctl", {"stop", "--pgdata=" + data_.string(), "--mode=fast", "--wait"});
  running_ = false;
}

std::string PostgresCluster::uri(std::string_view database) const {
  // The host is a folder path, which libpq takes as the place of a Unix socket. The database name
  // goes in unescaped, so it must need no URI encoding.
  return "postgresql:///" + std::string(database) + "?host=" + folder_.path().string() + "&user=vantrel";
}

std::string PostgresCluster::unreachableUri() const {
  return "postgresql://vantrel:secret@/history?host=" + (folder_.path() / "nobody-listens").string();
}

std::string PostgresCluster::newDatabase() {
  // The counter goes up before use, giving history_1, history_2 and so on, never repeated within a
  // cluster.
  const auto name = "history_" + std::to_string(++databases_);
  PostgresStore(uri("postgres"), "the test cluster").execute("CREATE DATABASE " + name);
  return uri(name);
}

}  // namespace suite::testing
