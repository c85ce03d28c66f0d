#include "suite/history/history_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace suite {

namespace {

constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};

// The home folder from the user database, for a process started without HOME.
std::optional<std::string> userHome() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

}  // namespace

std::string HistoryLocation::name() const {
  return kind == Kind::PostgresServer ? withoutPassword(connection) : file.string();
}

std::optional<std::filesystem::path> defaultHistoryFile(const char* xdgDataHome, const char* home) {
  std::filesystem::path data;
  // A relative XDG_DATA_HOME is to be ignored.
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    data = xdgDataHome;
  } else if (home != nullptr && home[0] != '\0') {
    data = std::filesystem::path(home) / ".local" / "share";
  } else {
    return std::nullopt;
  }
  return data / "vantrel" / "history.sqlite";
}

std::variant<HistoryLocation, std::string> historyLocation(const std::optional<std::string>& given) {
  HistoryLocation location;
  if (!given) {
    const char* home = std::getenv("HOME");
    const auto fallback = home == nullptr ? userHome() : std::nullopt;
    const auto file = defaultHistoryFile(std::getenv("XDG_DATA_HOME"), home       ? home
                                                                       : fallback ? fallback->c_str()
                                                                                  : nullptr);
    if (!file) {
      return std::string("no folder for the history: neither XDG_DATA_HOME nor a home folder is set");
    }
    location.file = *file;
    location.inDataFolder = true;
    return location;
  }
  if (given->empty()) {
    return std::string("an empty name for the history");
  }
  for (const auto scheme : kSchemes) {
    if (given->starts_with(scheme)) {
      location.kind = HistoryLocation::Kind::PostgresServer;
      location.connection = *given;
      return location;
    }
  }
  location.file = *given;
  return location;
}

std::string withoutPassword(std::string_view uri) {
  std::string out(uri);
  // postgresql://user:password@host/...: the user information ends at the last "@" before the path.
  const auto start = out.find("://");
  if (start != std::string::npos) {
    const auto authorityStart = start + 3;
    const auto authorityEnd = out.find_first_of("/?", authorityStart);
    const auto at = out.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd - 1);
    if (at != std::string::npos && at >= authorityStart) {
      const auto colon = out.find(':', authorityStart);
      if (colon != std::string::npos && colon < at) {
        out.replace(colon + 1, at - colon - 1, "***");
      }
    }
  }
  // ...?password=secret&...
  const auto query = out.find('?');
  if (query != std::string::npos) {
    for (auto at = out.find("password=", query); at != std::string::npos;
         at = out.find("password=", at + 1)) {
      if (out[at - 1] != '?' && out[at - 1] != '&') {
        continue;
      }
      const auto valueStart = at + 9;
      const auto valueEnd = out.find('&', valueStart);
      out.replace(valueStart, (valueEnd == std::string::npos ? out.size() : valueEnd) - valueStart, "***");
    }
  }
  return out;
}

}  // namespace suite
