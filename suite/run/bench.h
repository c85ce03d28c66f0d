// The side-by-side bench: every chosen edition pressed again and again, each press in a fresh process.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "suite/editions/allocators.h"
#include "suite/editions/editions.h"
#include "suite/editions/timing_report.h"
#include "suite/run/callgrind.h"
#include "suite/run/traced_phases.h"
#include "suite/stats/statistics.h"

namespace suite {

struct PressResult;
enum class Metric;

struct BenchSettings {
  // An edition named twice is run twice, as two rows: an edition against itself shows the noise floor.
  std::vector<BenchRow> rows;
  std::size_t runs = 10;  // measured rounds; with a target precision, the most of them
  std::size_t warmup = 1;
  std::chrono::milliseconds timeout{std::chrono::minutes(5)};
  std::filesystem::path twinDir;
  std::uint64_t seed = 0;  // of the order within each round
  // Measured rounds go on until every compared median's interval reaches within this share of it
  // (0.02: +-2 %), after at least minRuns of them; none: exactly `runs`.
  std::optional<double> targetPrecision;
  std::size_t minRuns = 5;
  // The metrics the target precision applies to; empty: every compared one (kComparedMetrics).
  std::vector<Metric> targetMetrics;
  // A measured run that other work interfered with (interference.h) is run again, in a fresh process,
  // up to this many times; 0: every run is kept as it came.
  std::size_t repeatInterfered = 0;
  std::vector<unsigned> cpus;  // every twin runs on these processors; empty: wherever the system puts it
  // A p-value below this tells two editions apart; the summary says when too few rounds cannot reach it.
  double significance = 0.05;

  // The allocators each edition runs with, one row each (benchRow); in this order.
  std::vector<Allocator> allocators = {Allocator::System};
  // The library preloaded for each allocator but the system's.
  std::map<Allocator, std::filesystem::path> allocatorLibraries = {};
  // The valgrind whose callgrind counts each run's phase instructions; none: the runs are timed only.
  std::optional<std::filesystem::path> instructionCounter = {};
  bool countsInstructions() const { return instructionCounter.has_value(); }
  // The row's name: the edition's, with "#2", "#3" ... for its repeats.
  std::string label(std::size_t row) const;
};

// A run's phases as finely as the twin measured them.
struct MeasuredPhases {
  PhaseMillis millis;
  // The step they were measured in: a nanosecond from a trace, the report's last digit from a report
  // (1 for whole milliseconds).
  double stepMillis = 1;
  bool traced = false;
  std::optional<PhaseUsages> usage;  // from the trace's counters
};

// The figures of one press. A failed run has its cause and no figures.
struct RunRecord {
  std::size_t row = 0;  // an index into BenchSettings::rows
  std::size_t round = 0;
  bool warmup = false;
  std::optional<std::string> error;
  std::optional<int> exitCode;  // none when the twin was killed or could not start
  double startSeconds = 0;      // since the bench began
  PhaseTimes phases;            // whole milliseconds, the figures of the edition's report
  // The run's figures: from the trace of the twin's clock readings when it wrote one, else from its
  // report. None in a record that no press made, whose `phases` then stand for them.
  std::optional<MeasuredPhases> measured;
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user and system time of the whole process
  double userSeconds = 0;
  double systemSeconds = 0;
  long peakResidentKiB = 0;
  std::optional<InstructionCounts> instructions;  // when counted
  // With pinned processors: the seconds they were busy, by anyone, from just before the twin started to
  // just after it ended (busySeconds), and the seconds between those readings; none when unreadable.
  std::optional<double> pinnedBusySeconds;
  double pinnedSpanSeconds = 0;

  bool ok() const { return !error; }
  // Whether its figures are whole milliseconds: those of a report, without a trace.
  bool wholeMillis() const { return !measured || measured->stepMillis >= 1; }
};

// "ostra-oop run 2" or "ostra-oop warm-up 1".
std::string runName(const BenchSettings& settings, const RunRecord& run);

struct BenchResult {
  BenchSettings settings;
  std::vector<RunRecord> runs;  // in the order they ran
  // The interfered runs that were run again (BenchSettings::repeatInterfered), in the order they ran;
  // kept for the record, counted in no figure: the run that took each one's place is in `runs`.
  std::vector<RunRecord> repeated = {};
  std::size_t rounds = 0;  // measured rounds run
  bool reachedPrecision = false;
  int interruptedBy = 0;  // the signal that ended the bench early; 0 when none did

  bool anyFailed() const;
};

// The figures of one run from a press's message boxes; on failure, the cause.
std::optional<std::string> readRun(const Edition& edition, const PressResult& press, RunRecord& run);

struct BenchProgress {
  std::size_t done = 0;   // runs finished
  std::size_t total = 0;  // with a target precision, the most there can be
  std::string edition;    // the run that starts now; empty once all are done
  std::size_t round = 0;
  bool warmup = false;
};

using ProgressObserver = std::function<void(const BenchProgress&)>;
// Told of each failed run as it happens.
using FailureObserver = std::function<void(const RunRecord&)>;
// Whether every compared median of `result` is known to within `share` of itself.
using PrecisionCheck = std::function<bool(const BenchResult& result, double share)>;

// Runs the rounds, each edition once a round in a shuffled order. Failed runs are recorded with their cause
// and the others go on; an interfered measured run is run again as the settings ask, at once. With a
// target precision, `precise` is asked after each measured round from the settings' minRuns on and ends
// the bench once it holds. A SIGINT or SIGTERM inside an InterruptScope ends the running twin and the
// bench.
BenchResult runBench(const BenchSettings& settings, const ProgressObserver& onProgress = {},
                     const FailureObserver& onFailure = {}, const PrecisionCheck& precise = {});

}  // namespace suite
