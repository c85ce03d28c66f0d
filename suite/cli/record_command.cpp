/*
 * Links two commands to the bench history: one stores a saved bench, the other lets a bench read a
 * baseline, compare with it and store its own result. For a bench, open() settles options,
 * location and label, opens the history and keeps the baseline; after the runs, compare() works
 * from that kept baseline and record() writes through the same open history. As the baseline is
 * read before the runs, the bench being recorded can never be part of what it is compared with.
 * Both commands resolve location and label through the same two helpers, so their defaults and
 * refusals agree.
 */
#include "suite/cli/record_command.h"

#include <iostream>
#include <ostream>
#include <utility>

#include <CLI/CLI.hpp>

#include "suite/cli/command_line.h"
#include "suite/cli/usage.h"
#include "suite/export/saved_bench.h"
#include "suite/history/git_label.h"
#include "suite/history/history_error.h"
#include "suite/output/comparison_text.h"
#include "suite/util/line_text.h"

namespace suite {

namespace {

const char* const kRecordFooter =
    "RUN.json may be - for standard input. The history is one SQLite file, by default\n"
    "$XDG_DATA_HOME/vantrel/history.sqlite (else ~/.local/share/vantrel/history.sqlite), or a PostgreSQL\n"
    "server named by a postgresql:// URI (the PG* variables fill in what it leaves out).\n"
    "Exit status: 0 when recorded; 2 for bad input; 4 for a history of a newer schema, 5 for a damaged\n"
    "file or one that holds no history, 6 when it cannot be opened or reached, 7 when the record failed\n"
    "(the history is then as it was).";

// "bench 12 in history.sqlite, labelled "v1.2"".
std::string recordedText(std::int64_t id, const History& history, const std::string& label) {
  // An empty label means none. Name and label pass through terminalText because they can hold text
  // from the command line or from git.
  return "Recorded as bench " + std::to_string(id) + " in " + terminalText(history.name()) +
         (label.empty() ? ", without a label" : ", labelled \"" + terminalText(label) + "\"") + ".\n";
}

}  // namespace

// The empty string of an option not given becomes nullopt here, which asks historyLocation for its
// default.
HistoryLocation requireHistoryLocation(const std::string& given) {
  return take(historyLocation(given.empty() ? std::nullopt : std::optional<std::string>(given)));
}

// A given label wins even when empty: --label "" records without a label and does not ask git.
// Outside a repository, value_or turns the missing commit into the same empty label.
std::string recordLabel(const std::optional<std::string>& given) {
  const auto label = given ? *given : gitLabel().value_or("");
  if (const auto fault = labelFault(label)) {
    throw UsageError{"--label: the label cannot be recorded: " + *fault};
  }
  return label;
}

// CLI11 writes into `history` when it parses, so the string must outlive the command's parsing.
void addHistoryOption(CLI::App& command, std::string& history, const std::string& help) {
  command.add_option("--history", history, help)->type_name("PATH|URI")->check(aFileName());
}

void addBenchHistoryOptions(CLI::App& command, HistoryOptions& options) {
  command.add_flag("--record", options.record,
                   "Record the whole bench in the history after its exports (vantrel history shows them)");
  command
      .add_option("--label", options.label,
                  "With --record, the label of the bench (default: the current folder's git commit, "
                  "+dirty when its tree has changes)")
      ->type_name("TEXT");
  addHistoryOption(command, options.history,
                   "The history that --record and --baseline-history use: a SQLite file or a postgresql:// "
                   "URI (default: $XDG_DATA_HOME/vantrel/history.sqlite)");
  // Without the option the optional stays empty, which open() takes as no comparison wanted; the
  // default is for the option given without N. N starts at 2 because compare() needs two benches
  // to know a spread.
  wholeNumber(
      command
          .add_option("--baseline-history", options.baselineHistory,
                      "Compare with the last N benches of this machine in the history, each by its "
                      "median (default N: " +
                          std::to_string(kDefaultBaselineBenches) + "), with the verdicts of --baseline")
          ->type_name("[N]")
          ->expected(0, 1)
          ->default_str(std::to_string(kDefaultBaselineBenches)),
      2, 100000);
}

// Leaves baseline_ empty; open() fills it in once the history has been read.
BenchHistory::BenchHistory(HistoryOptions options, History history, std::string label)
    : options_(std::move(options)), history_(std::move(history)), label_(std::move(label)) {}

// Goes from cheap to costly: option conflicts first, then location and label, and only then the
// history itself, so a usage error is told before any history is opened.
std::optional<BenchHistory> BenchHistory::open(const HistoryOptions& options, const BenchSettings& settings,
                                               const CompareSettings& verdicts, bool baselineFile) {
  // An option that would have no effect is refused, not ignored, so a forgotten --record is
  // noticed before the runs.
  if (!options.record && !options.baselineHistory) {
    if (options.label) {
      throw UsageError{"--label applies only with --record"};
    }
    if (!options.history.empty()) {
      throw UsageError{"--history applies only with --record or --baseline-history"};
    }
    return std::nullopt;
  }
  if (options.label && !options.record) {
    throw UsageError{"--label applies only with --record"};
  }
  if (options.baselineHistory && baselineFile) {
    throw UsageError{"--baseline and --baseline-history: compare with one of them"};
  }
  const auto location = requireHistoryLocation(options.history);
  // With --baseline-history alone nothing is stored, so git is not asked for a label.
  const auto label = options.record ? recordLabel(options.label) : std::string();
  BenchHistory out(
      options, openHistory(location, options.record ? HistoryAccess::Record : HistoryAccess::Read), label);
  if (options.baselineHistory) {
    HistoryQuery query;
    // Only benches of this host are asked for, as timings of different machines do not compare.
    query.machine = machineContext().hostName;
    auto baseline = historyBaseline(out.history_.read(query), *options.baselineHistory, *query.machine,
                                    settings.countsInstructions());
    // An empty baseline has no rows to check and is no error: compare() tells it after the runs.
    // With one bench or more, the rows about to be run are checked against the baseline's now, so
    // that a mismatch does not cost a whole bench first.
    if (!baseline.benches.empty()) {
      std::vector<std::string> rows;
      for (std::size_t row = 0; row < settings.rows.size(); ++row) {
        rows.push_back(settings.label(row));
      }
      if (const auto fault =
              comparisonFault(baseline.rows, "this bench", rows, settings.countsInstructions(), verdicts);
          !fault.empty()) {
        throw UsageError{fault};
      }
    }
    // Set even when no bench was found: an empty baseline makes compare() explain itself, while no
    // baseline at all keeps it silent.
    out.baseline_ = std::move(baseline);
  }
  return out;
}

// An empty result means there is nothing to gate on, either because no comparison was asked for or
// because the baseline is too small.
std::optional<Comparison> BenchHistory::compare(const BenchResult& result, const MachineContext& context,
                                                const CompareSettings& verdicts,
                                                std::ostream& summary) const {
  if (!baseline_) {
    return std::nullopt;
  }
  // A new machine gets here on its first benches: a baseline of 0 reads "0 benches", one of 1
  // reads "1 bench", and from 2 on the comparison is made, even when N asked for 10.
  if (baseline_->benches.size() < 2) {
    summary << "\nNot compared with the history: " << terminalText(history_.name()) << " holds "
            << baseline_->benches.size() << (baseline_->benches.size() == 1 ? " bench" : " benches") << " of "
            << terminalText(baseline_->machine)
            << " with these rows, and a comparison needs two to know their spread; nothing is gated.\n";
    return std::nullopt;
  }
  auto comparison = compareWithHistory(*baseline_, result, context, verdicts);
  summary << "\n"
          << comparisonText(comparison, baseline_->rows, comparedBench(result, context, "this bench"),
                            verdicts);
  return comparison;
}

// The label is the one settled in open(), so a commit made during the runs does not change it. A
// HistoryError becomes a status here instead of leaving the function, since the runs are already
// done; other exceptions pass through.
int BenchHistory::record(const BenchResult& result, const MachineContext& context, std::ostream& summary,
                         std::ostream& err) {
  if (!options_.record) {
    return 0;
  }
  try {
    const auto id = history_.record(result, context, label_);
    summary << recordedText(id, history_, label_);
  } catch (const HistoryError& error) {
    err << "vantrel: " << terminalText(error.what()) << "\n";
    return exitStatus(error.fault());
  }
  return 0;
}

CLI::App* addRecordCommand(CLI::App& app, RecordOptions& options) {
  auto* command = app.add_subcommand("record", "Store a saved bench (an --export-json file) in the history");
  command->footer(kRecordFooter);
  command
      ->add_option("RUN.json", options.saved,
                   "The bench, as vantrel bench --export-json wrote it (- for standard input)")
      ->required()
      ->check(aFileName());
  command
      ->add_option("--label", options.label,
                   "The label of the bench (default: the current folder's git commit, +dirty when its tree "
                   "has changes)")
      ->type_name("TEXT");
  addHistoryOption(*command, options.history,
                   "The history: a SQLite file or a postgresql:// URI (default: "
                   "$XDG_DATA_HOME/vantrel/history.sqlite)");
  return command;
}

// Location and label are checked before the bench is read, as standard input can be read only
// once. A HistoryError is not caught here, unlike in BenchHistory::record(), so the caller must
// turn it into an exit status.
int recordCommand(const RecordOptions& options, std::ostream& out, std::ostream&) {
  const auto location = requireHistoryLocation(options.history);
  const auto label = recordLabel(options.label);
  const auto saved = take(readSavedBenchFile(options.saved, std::cin));
  // Opened only after the saved bench was read, so a bad RUN.json ends the command before the
  // history is touched.
  auto history = openHistory(location, HistoryAccess::Record);
  const auto id = history.record(saved.result, saved.context, label);
  out << recordedText(id, history, label);
  return 0;
}

}  // namespace suite
