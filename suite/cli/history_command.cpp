/*
 * Shows how the recorded benches of one machine changed over time, as a table and up to three
 * exports. addHistoryCommand binds the options, and historyCommand turns them into two things: a
 * HistoryQuery that picks the benches to read, and a TrendsAsked that picks the rows and metrics.
 * Options and export paths are checked before the history is opened. The trends are then worked
 * out once, and the table and the exports are all made from that result.
 */
#include "suite/cli/history_command.h"

#include <ctime>
#include <map>
#include <ostream>

#include <CLI/CLI.hpp>

#include "suite/cli/command_line.h"
#include "suite/cli/export_targets.h"
#include "suite/cli/record_command.h"
#include "suite/cli/usage.h"
#include "suite/history/history.h"
#include "suite/history/history_text.h"
#include "suite/history/history_trends.h"
#include "suite/history/trend_exports.h"
#include "suite/history/trend_page.h"
#include "suite/util/json_text.h"

namespace suite {

namespace {

const char* const kHistoryFooter =
    "The benches of this machine (or --machine) that did not count instructions, oldest first; a step is\n"
    "a change of level between two benches, found over their runs (Mann-Whitney, p below 0.05 after\n"
    "Bonferroni, more than 10% and 1 ms), named at the first bench of the new level. An export named - goes\n"
    "to standard output, and the table then to standard error.\n"
    "Exit status: 0; 1 when an export could not be written; 2 for bad input; 4 for a history of a newer\n"
    "schema, 5 for a damaged file or one that holds no history, 6 when it cannot be opened or reached, 7\n"
    "when it could not be read.";

// Option name, then help text. historyCommand writes its exports under these same names, and
// ExportTargets::write does nothing for a name it does not hold, so a name changed here must be
// changed there too.
const char* const kExports[][2] = {
    {"--export-html", "Write the trend page: a chart per edition and metric, the steps marked"},
    {"--export-json", "Write the trends as JSON: each bench's median, interval and change, and the steps"},
    {"--export-csv", "Write the trends as CSV, one line per edition, metric and bench"},
};

// Built from metricInfos, so that the help text and the error for an unknown metric list the same
// keys that requireMetrics accepts.
std::string knownMetrics() {
  std::string names;
  for (const auto& metric : metricInfos()) {
    names += (names.empty() ? "" : ", ") + std::string(metric.key);
  }
  return names;
}

// Keeps the order given and takes a repeated metric once: find, total, find gives find and total.
// No keys give an empty list, and the first unknown key ends the command with a UsageError.
std::vector<Metric> requireMetrics(const std::vector<std::string>& keys) {
  std::vector<Metric> metrics;
  for (const auto& key : keys) {
    const auto& infos = metricInfos();
    const auto found = std::ranges::find(infos, key, &MetricInfo::key);
    if (found == infos.end()) {
      throw UsageError{"--metric: unknown metric \"" + key + "\" (known: " + knownMetrics() + ")"};
    }
    if (std::ranges::find(metrics, found->metric) == metrics.end()) {
      metrics.push_back(found->metric);
    }
  }
  return metrics;
}

}  // namespace

// Tries the form with an offset first, as that text fixes the moment by itself; anything else is
// read as local time through strptime and mktime. The caller gets either the moment or the whole
// message to show.
std::variant<std::chrono::sys_seconds, std::string> parseSince(const std::string& text) {
  if (const auto moment = isoDateMoment(text)) {
    return *moment;
  }
  std::tm local{};
  const char* rest = nullptr;
  // A format counts only if it uses up the whole text. "2026-03-01T14:30" fails the first for want
  // of seconds and matches the second; the date alone would stop at the T and be refused.
  for (const char* format : {"%Y-%m-%dT%H:%M:%S", "%Y-%m-%dT%H:%M", "%Y-%m-%d"}) {
    // Cleared for each attempt, as a format that fails midway may have set some fields already.
    local = {};
    rest = strptime(text.c_str(), format, &local);
    if (rest != nullptr && *rest == '\0') {
      break;
    }
    // Marks the attempt as failed, also when it matched but left text over, so that after the last
    // format a null rest means that none fitted.
    rest = nullptr;
  }
  const auto wrong = "--since: \"" + text +
                     "\" is no date (2026-03-01, 2026-03-01T14:30 or 2026-03-01T14:30:00, local time, or "
                     "with an offset such as +01:00 or Z)";
  if (rest == nullptr) {
    return wrong;
  }
  // Kept before mktime rewrites the fields: 2026-02-30 comes back as March 2, and 30 against 2
  // gives it away.
  const int day = local.tm_mday;
  // A negative value leaves it to mktime to find out whether summer time held at that moment.
  local.tm_isdst = -1;
  const std::time_t moment = std::mktime(&local);
  // mktime moves a day that is not in its month (2026-02-30) into the next.
  if (moment == static_cast<std::time_t>(-1) || local.tm_mday != day) {
    return wrong;
  }
  return std::chrono::sys_seconds(std::chrono::seconds(moment));
}

CLI::App* addHistoryCommand(CLI::App& app, HistoryCommandOptions& options) {
  auto* command = app.add_subcommand(
      "history", "The recorded benches in order, per edition and metric, with the steps where they changed");
  command->footer(kHistoryFooter);
  addHistoryOption(*command, options.history,
                   "The history: a SQLite file or a postgresql:// URI (default: "
                   "$XDG_DATA_HOME/vantrel/history.sqlite)");
  command->add_option("--machine", options.machine, "The benches of this host (default: this machine's)")
      ->type_name("NAME")
      ->check(notAnOption());
  command->add_option("--since", options.since, "Only benches from this date or moment on (local time)")
      ->type_name("DATE")
      ->check(notAnOption());
  // At least 1, so "--last 0" is refused; without the option the field stays unset.
  wholeNumber(command->add_option("--last", options.last, "Only the last N benches")->type_name("N"), 1,
              UINT64_MAX);
  command
      ->add_option("--label-pattern", options.labelPattern,
                   "Only benches whose label matches: * any text, ? one character, \\ the next as it is")
      ->type_name("PATTERN");
  // One value for each use of the option, so that a word after it is not taken as a second
  // edition.
  command
      ->add_option("--edition", options.editions,
                   "Only this row (repeatable), as the bench named it: ostra-oop, "
                   "ostra-oop+mimalloc")
      ->type_name("NAME")
      ->allow_extra_args(false)
      ->check(notAnOption());
  command
      ->add_option("--metric", options.metrics,
                   "Only these metrics (repeatable or comma-separated): " + knownMetrics() +
                       " (default: total, construction, destruction, find)")
      ->type_name("METRIC,...")
      ->allow_extra_args(false)
      ->delimiter(',')
      ->check(notAnOption());
  // The parser keeps references to the path strings inside this vector. Without room reserved for
  // all of them, a later emplace_back could move the elements and leave the earlier options
  // writing to freed memory. For the same reason the vector must not grow between here and the
  // parse.
  options.exports.reserve(std::size(kExports));
  for (const auto& [option, help] : kExports) {
    auto& [name, path] = options.exports.emplace_back(option, "");
    command->add_option(name, path, help)->type_name("FILE")->check(aFileName());
  }
  return command;
}

int historyCommand(const HistoryCommandOptions& options, std::ostream& out, std::ostream& err) {
  const auto location = requireHistoryLocation(options.history);
  HistoryQuery query;
  query.machine = options.machine.empty() ? machineContext().hostName : options.machine;
  if (!options.since.empty()) {
    query.since = take(parseSince(options.since));
  }
  query.labelPattern = options.labelPattern;
  query.last = options.last;
  // The list of other machines starts empty and is filled from the history below, before trends
  // uses it.
  TrendsAsked asked{*query.machine, options.editions, requireMetrics(options.metrics), {}};
  // Made before the history is opened, so that an export path that cannot be used is told without
  // reading anything.
  ExportTargets exports(options.exports);
  std::ostream& text = exports.toStandardOutput() ? err : out;

  auto history = openHistory(location, HistoryAccess::Read);
  for (const auto& [machine, benches] : history.machines()) {
    if (machine != asked.machine) {
      asked.otherMachines[machine] = benches;
    }
  }
  const auto found = trends(history.read(query), asked, history.name());
  text << trendsText(found);
  exports.write(
      "--export-html", [&](std::ostream& file) { file << trendPage(found); }, out, err);
  exports.write(
      "--export-json", [&](std::ostream& file) { file << dumpJson(trendsJson(found), 2) << "\n"; }, out, err);
  exports.write(
      "--export-csv", [&](std::ostream& file) { file << trendsCsv(found); }, out, err);
  // The exports are independent: one that fails does not stop the next, but the command then ends
  // with status 1.
  return exports.allWritten() ? 0 : kExitFailure;
}

}  // namespace suite
