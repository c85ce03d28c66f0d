// Where the history is: one SQLite file in the user's data folder by default, another file, or a
// PostgreSQL server.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace suite {

struct HistoryLocation {
  enum class Kind { SqliteFile, PostgresServer };
  Kind kind = Kind::SqliteFile;
  std::filesystem::path file;  // the SQLite file
  std::string connection;      // the server's postgresql:// URI
  bool inDataFolder = false;   // the default file: its folders are made when missing

  // The history as messages name it: the file, or the URI with its password hidden.
  std::string name() const;
};

// $XDG_DATA_HOME/vantrel/history.sqlite (an absolute XDG_DATA_HOME), else
// HOME/.local/share/vantrel/history.sqlite; none when there is neither.
std::optional<std::filesystem::path> defaultHistoryFile(const char* xdgDataHome, const char* home);

// The history that `given` names (--history): a URI that starts "postgresql://" or "postgres://" is a
// server ("postgresql://" alone takes all from the PG* variables), any other text a file; none given, the
// default file, from the environment. On failure, the cause.
std::variant<HistoryLocation, std::string> historyLocation(const std::optional<std::string>& given);

// `uri` with the password it carries, after the user name or as a "password" parameter, replaced by "***".
std::string withoutPassword(std::string_view uri);

}  // namespace suite
