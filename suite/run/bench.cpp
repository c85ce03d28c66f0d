#include "suite/run/bench.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "suite/run/interference.h"
#include "suite/run/press_checks.h"
#include "suite/run/protocol_client.h"
#include "suite/run/schedule.h"
#include "suite/stats/random.h"
#include "suite/system/interrupt.h"
#include "suite/system/loader_folders.h"
#include "suite/system/processor_times.h"
#include "suite/util/latin1.h"
#include "suite/util/line_text.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

// A report's phase sums add up spans read off a millisecond clock, each up to a millisecond long: three
// phases of ten passes each.
constexpr std::uint64_t kReportSlackMillis = 3 * 10 + 1;
constexpr double kNanosecondMillis = 1e-6;

// Presses `edition`'s twin once for `run`: with the row's allocator preloaded and, when counting, under
// callgrind, whose profile then gives the run's instructions.
void pressAndRead(const BenchSettings& settings, const BenchRow& row, RunRecord& run) {
  const Edition& edition = row.edition;
  PressRequest request{.twin = edition.programPath(settings.twinDir),
                       .button = edition.benchButton,
                       .listBox = edition.listBox,
                       .timeout = settings.timeout,
                       .cpus = settings.cpus,
                       .environment = edition.environment,
                       .arguments = edition.arguments};
  if (const auto library = settings.allocatorLibraries.find(row.allocator);
      library != settings.allocatorLibraries.end()) {
    request.environment.push_back(preloadEntry(library->second));
  }
  std::optional<ProfileFile> profile;
  if (settings.instructionCounter) {
    profile.emplace();
    if (profile->error()) {
      run.error = profile->error();
      return;
    }
    request.launcher.push_back(settings.instructionCounter->string());
    for (auto& argument : callgrindArguments(edition.phaseFunctions, profile->path())) {
      request.launcher.push_back(std::move(argument));
    }
  }
  const auto outcome = press(request);
  if (const auto* failure = std::get_if<PressFailure>(&outcome)) {
    run.error = failure->cause;
    run.exitCode = failure->exitCode;
    return;
  }
  run.exitCode = 0;
  run.error = readRun(edition, std::get<PressResult>(outcome), run);
  if (run.ok() && profile) {
    auto counted = readCallgrindProfile(profile->path(), edition.phaseFunctions);
    if (auto* counts = std::get_if<InstructionCounts>(&counted)) {
      run.instructions = *counts;
    } else {
      run.error = std::get<std::string>(counted);
    }
  }
}

// Causes quote paths and the twin's own words; a terminal and the exports both take them as they are.
void pressOnce(const BenchSettings& settings, const BenchRow& row, RunRecord& run) {
  pressAndRead(settings, row, run);
  if (run.error) {
    run.error = terminalText(*run.error);
  }
}

// Presses once and, with pinned processors, notes how busy they were meanwhile, so that work of other
// programs on them can be told from the twin's own.
void pressPinned(const BenchSettings& settings, const BenchRow& row, RunRecord& run) {
  if (settings.cpus.empty()) {
    pressOnce(settings, row, run);
    return;
  }
  const auto busyBefore = busySeconds(settings.cpus);
  const auto started = std::chrono::steady_clock::now();
  pressOnce(settings, row, run);
  const auto busyAfter = busySeconds(settings.cpus);
  run.pinnedSpanSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (busyBefore && busyAfter) {
    run.pinnedBusySeconds = *busyAfter - *busyBefore;
  }
}

}  // namespace

std::string BenchSettings::label(std::size_t row) const {
  const auto& name = rows[row].name;
  const auto repeat = std::count_if(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(row),
                                    [&](const BenchRow& other) { return other.name == name; });
  std::string out(name);
  if (repeat > 0) {
    out += '#';
    out += std::to_string(repeat + 1);
  }
  return out;
}

std::string runName(const BenchSettings& settings, const RunRecord& run) {
  return settings.label(run.row) + (run.warmup ? " warm-up " : " run ") + std::to_string(run.round + 1);
}

bool BenchResult::anyFailed() const {
  return std::ranges::any_of(runs, [](const RunRecord& run) { return !run.ok(); });
}

std::optional<std::string> readRun(const Edition& edition, const PressResult& press, RunRecord& run) {
  if (press.messages.size() != 1) {
    return "showed " + std::to_string(press.messages.size()) + " message boxes instead of one report";
  }
  const auto& message = press.messages.front();
  if (message.kind != "information") {
    return "showed an error: " + terminalText(latin1ToUtf8(message.text));
  }
  auto parsed = parseTimingReport(message.text, edition.format);
  if (const auto* error = std::get_if<TimingReportError>(&parsed)) {
    return "printed a report that cannot be read: " + error->cause;
  }
  const auto& report = std::get<TimingReport>(parsed);
  if (auto fault = sumsFault(report, edition.format)) {
    return "printed a report whose times do not add up: " + *fault;
  }
  const auto& phases = report.millis;
  // The wall time runs from the press to the report, so it holds every phase; a report beyond it read a
  // clock that jumped (a change of summer time, say).
  const auto wallMillis = std::chrono::duration_cast<std::chrono::milliseconds>(press.wallTime).count();
  const auto millis = [](std::uint64_t value) { return static_cast<double>(value); };
  const double reported = std::max(
      millis(phases.construction) + millis(phases.destruction) + millis(phases.find), millis(phases.total));
  if (reported > static_cast<double>(wallMillis) + static_cast<double>(kReportSlackMillis)) {
    return "reported phases of " + fixed(reported, 0) + " ms, more than the " + std::to_string(wallMillis) +
           " ms from the press to the report";
  }
  MeasuredPhases measured{report.exact, report.stepMillis, false, std::nullopt};
  auto traced = pressPhases(press.traces);
  if (const auto* cause = std::get_if<std::string>(&traced)) {
    return *cause;
  }
  const auto& figures = std::get<std::optional<TracedPhases>>(traced);
  if (figures) {
    if (auto cause = disagreement(*figures, report)) {
      return *cause;
    }
    measured = {figures->millis(), kNanosecondMillis, true, figures->usage};
  }
  if (auto fault = searchLinesFault(press.lines, figures ? figures->passes : kBenchPasses)) {
    return *fault;
  }
  run.phases = phases;
  run.measured = measured;
  run.wallSeconds = std::chrono::duration<double>(press.wallTime).count();
  run.userSeconds = std::chrono::duration<double>(press.userTime).count();
  run.systemSeconds = std::chrono::duration<double>(press.systemTime).count();
  run.cpuSeconds = run.userSeconds + run.systemSeconds;
  run.peakResidentKiB = press.peakResidentKiB;
  return std::nullopt;
}

BenchResult runBench(const BenchSettings& settings, const ProgressObserver& onProgress,
                     const FailureObserver& onFailure, const PrecisionCheck& precise) {
  BenchResult result{settings, {}};
  const std::size_t editionCount = settings.rows.size();
  // Held as the runs come: a bench with a target precision rarely runs all it may.
  const std::size_t most = editionCount * (settings.warmup + settings.runs);
  Random random(settings.seed);
  const auto began = std::chrono::steady_clock::now();
  // One run of row `e`; false when an interrupt ended it.
  const auto runOnce = [&](std::size_t e, std::size_t round, bool warmup, RunRecord& run) {
    if (onProgress) {
      onProgress({result.runs.size(), most, settings.label(e), round, warmup});
    }
    run.row = e;
    run.round = round;
    run.warmup = warmup;
    run.startSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    pressPinned(settings, settings.rows[e], run);
    if (interruptSignal() != 0) {
      result.interruptedBy = interruptSignal();
      return false;
    }
    if (!run.ok() && onFailure) {
      onFailure(run);
    }
    return true;
  };
  // One round; false when an interrupt ended it. An interfered measured run is run again at once, beside
  // the others of its round, so that its repeat meets the machine they met.
  const auto runRound = [&](std::size_t round, bool warmup) {
    for (const auto e : roundOrder(editionCount, random)) {
      RunRecord run;
      if (!runOnce(e, round, warmup, run)) {
        return false;
      }
      for (std::size_t repeat = 0; !warmup && repeat < settings.repeatInterfered && interference(run);
           ++repeat) {
        RunRecord again;
        if (!runOnce(e, round, warmup, again)) {
          return false;
        }
        result.repeated.push_back(std::exchange(run, std::move(again)));
      }
      result.runs.push_back(std::move(run));
    }
    return true;
  };
  bool going = true;
  for (std::size_t round = 0; going && round < settings.warmup; ++round) {
    going = runRound(round, true);
  }
  for (std::size_t round = 0; going && round < settings.runs; ++round) {
    going = runRound(round, false);
    if (going) {
      result.rounds = round + 1;
    }
    if (going && settings.targetPrecision && result.rounds >= settings.minRuns && precise &&
        precise(result, *settings.targetPrecision)) {
      result.reachedPrecision = true;
      break;
    }
  }
  if (onProgress) {
    onProgress({result.runs.size(), result.runs.size(), {}, 0, false});
  }
  return result;
}

}  // namespace suite
