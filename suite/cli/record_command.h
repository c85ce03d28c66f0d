// `vantrel record RUN.json`: a saved bench stored in the history; and what `vantrel bench` does with the
// history: --record, --label, --history and --baseline-history, checked and opened before the runs, the
// gate's baseline read then, the bench recorded after its exports.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

#include "suite/analysis/comparison.h"
#include "suite/history/history.h"
#include "suite/history/history_gate.h"
#include "suite/run/bench.h"
#include "suite/system/machine.h"

namespace CLI {
class App;
}

namespace suite {

// The --baseline-history given without N.
inline constexpr std::size_t kDefaultBaselineBenches = 10;

struct HistoryOptions {
  bool record = false;
  std::optional<std::string> label;            // none: the commit of the current folder's git repository
  std::string history;                         // --history; empty: the default file
  std::optional<std::size_t> baselineHistory;  // --baseline-history N
};

// --record, --label, --history and --baseline-history [N] on `bench`.
void addBenchHistoryOptions(CLI::App& command, HistoryOptions& options);

// The history of `bench`: none when neither --record nor --baseline-history asks for one. Bad input (a
// label that cannot be kept, --label or --history alone, a gate against nothing) is a UsageError; a
// history that cannot be opened throws HistoryError: both before the first run.
class BenchHistory {
 public:
  static std::optional<BenchHistory> open(const HistoryOptions& options, const BenchSettings& settings,
                                          const CompareSettings& verdicts, bool baselineFile);

  // With --baseline-history and benches to compare with: the comparison, told on `summary`; none when
  // the history holds too few, which is said instead.
  std::optional<Comparison> compare(const BenchResult& result, const MachineContext& context,
                                    const CompareSettings& verdicts, std::ostream& summary) const;

  bool records() const { return options_.record; }
  // The bench recorded, told on `summary`; a failure is told on `err` as one line, and its exit status
  // returned. 0 when it was recorded, or not asked for.
  int record(const BenchResult& result, const MachineContext& context, std::ostream& summary,
             std::ostream& err);

 private:
  BenchHistory(HistoryOptions options, History history, std::string label);

  HistoryOptions options_;
  History history_;
  std::string label_;
  std::optional<HistoryBaseline> baseline_;
};

struct RecordOptions {
  std::string saved;
  std::optional<std::string> label;
  std::string history;
};

CLI::App* addRecordCommand(CLI::App& app, RecordOptions& options);

int recordCommand(const RecordOptions& options, std::ostream& out, std::ostream& err);

// The history that --history names (the default file when empty); a bad name is a UsageError.
HistoryLocation requireHistoryLocation(const std::string& given);

// The label to record under: `given`, else the git commit of the current folder, else none (""); one
// that the history cannot keep is a UsageError.
std::string recordLabel(const std::optional<std::string>& given);

// --history on a command, help naming what it is for.
void addHistoryOption(CLI::App& command, std::string& history, const std::string& help);

}  // namespace suite
