// `vantrel history`: the recorded benches of one machine in order, per edition and metric, with the
// steps where their level changed; and the trend page, JSON and CSV of the same.
#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace CLI {
class App;
}

namespace suite {

struct HistoryCommandOptions {
  std::string history;
  std::string machine;  // empty: this machine
  std::string since;
  std::optional<std::size_t> last;
  std::optional<std::string> labelPattern;
  std::vector<std::string> editions;
  std::vector<std::string> metrics;
  std::vector<std::pair<std::string, std::string>> exports;  // option and file
};

CLI::App* addHistoryCommand(CLI::App& app, HistoryCommandOptions& options);

int historyCommand(const HistoryCommandOptions& options, std::ostream& out, std::ostream& err);

// --since: "2026-03-01" (from midnight), "2026-03-01T14:30" or "2026-03-01T14:30:00", in local time, or
// with an offset or "Z" as an export's dates are written; on failure, the message.
std::variant<std::chrono::sys_seconds, std::string> parseSince(const std::string& text);

}  // namespace suite
