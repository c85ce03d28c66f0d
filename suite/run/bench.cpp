#include "suite/run/bench.h"

#include <algorithm>
#include <variant>

#include "suite/run/protocol_client.h"
#include "suite/run/schedule.h"
#include "suite/stats/random.h"
#include "suite/system/interrupt.h"
#include "suite/system/loader_folders.h"

namespace suite {

namespace {

// Presses `edition`'s twin once for `run`: with the row's allocator preloaded and, when counting, under
// callgrind, whose profile then gives the run's instructions.
void pressOnce(const BenchSettings& settings, const BenchRow& row, RunRecord& run) {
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

}  // namespace

std::string BenchSettings::label(std::size_t edition) const {
  const auto& name = rows[edition].name;
  const auto repeat = std::count_if(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(edition),
                                    [&](const BenchRow& other) { return other.name == name; });
  std::string out(name);
  if (repeat > 0) {
    out += '#';
    out += std::to_string(repeat + 1);
  }
  return out;
}

std::string runName(const BenchSettings& settings, const RunRecord& run) {
  return settings.label(run.edition) + (run.warmup ? " warm-up " : " run ") + std::to_string(run.round + 1);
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
    return "showed an error: " + message.text;
  }
  auto parsed = parseTimingReport(message.text, edition.format);
  if (const auto* error = std::get_if<TimingReportError>(&parsed)) {
    return "printed a report that cannot be read: " + error->cause;
  }
  run.phases = std::get<PhaseTimes>(parsed);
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
  const std::size_t most = editionCount * (settings.warmup + settings.runs);
  result.runs.reserve(most);
  Random random(settings.seed);
  const auto began = std::chrono::steady_clock::now();
  // One round; false when an interrupt ended it.
  const auto runRound = [&](std::size_t round, bool warmup) {
    for (const auto e : roundOrder(editionCount, random)) {
      const auto& row = settings.rows[e];
      if (onProgress) {
        onProgress({result.runs.size(), most, settings.label(e), round, warmup});
      }
      RunRecord run;
      run.edition = e;
      run.round = round;
      run.warmup = warmup;
      run.startSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      pressOnce(settings, row, run);
      if (interruptSignal() != 0) {
        result.interruptedBy = interruptSignal();
        return false;
      }
      if (!run.ok() && onFailure) {
        onFailure(run);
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
