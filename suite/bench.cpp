/*
 * Runs the bench and gives access to its figures. runBench walks the interleaved schedule one
 * press at a time; measure() builds the press request, and readRun() turns the twin's single
 * message box into phase times or a cause of failure. Each slot leaves one record in the result,
 * failed or not, in the order the runs ran. samples() and summary() then read those records
 * through value(), leaving out warm-ups and failures.
 */
#include "suite/bench.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <variant>

#include "suite/protocol_client.h"
#include "suite/schedule.h"

namespace suite {

namespace {

constexpr std::array<MetricInfo, 7> kMetrics{{
    {Metric::Construction, "construction", "Construction", "ms", true},
    {Metric::Destruction, "destruction", "Destruction", "ms", true},
    {Metric::Find, "find", "Find", "ms", true},
    {Metric::Total, "total", "Total", "ms", true},
    {Metric::Wall, "wall", "Wall", "ms", true},
    {Metric::Cpu, "cpu", "CPU", "ms", true},
    {Metric::PeakResident, "peak_rss", "Peak RSS", "MiB", false},
}};

// Presses `edition`'s twin once for `run`: with the row's allocator preloaded and, when counting, under
// callgrind, whose profile then gives the run's instructions.
void measure(const BenchSettings& settings, const Edition& edition, RunRecord& run) {
  PressRequest request{settings.twinDir / edition.programName(), edition.benchButton, edition.listBox,
                       settings.timeout};
  // An allocator that has no library in the map adds nothing to the environment.
  if (const auto library = settings.allocatorLibraries.find(edition.allocator);
      library != settings.allocatorLibraries.end()) {
    request.environment.push_back(preloadEntry(library->second));
  }
  // Declared outside the branch because the profile is written during the press and read after it.
  std::optional<ProfileFile> profile;
  if (settings.valgrind) {
    profile.emplace();
    if (profile->error()) {
      run.error = profile->error();
      return;
    }
    // The program comes first and its arguments follow, as in a command line.
    request.launcher.push_back(settings.valgrind->string());
    for (auto& argument : callgrindArguments(edition.phaseFunctions, profile->path())) {
      request.launcher.push_back(std::move(argument));
    }
  }
  const auto outcome = press(request);
  if (const auto* failure = std::get_if<PressFailure>(&outcome)) {
    run.error = failure->cause;
    return;
  }
  run.error = readRun(edition, std::get<PressResult>(outcome), run);
  // The profile is read only once the report has proved good, so the report's error is never
  // replaced by one about the profile.
  if (run.ok() && profile) {
    auto counted = readCallgrindProfile(profile->path(), edition.phaseFunctions);
    if (auto* counts = std::get_if<InstructionCounts>(&counted)) {
      run.instructions = *counts;
    } else {
      // A report without a readable profile still makes the run a failed one, and samples() then
      // leaves out its times too.
      run.error = std::get<std::string>(counted);
    }
  }
}

}  // namespace

// Warm-ups count here too, although samples() leaves them out.
bool BenchResult::anyFailed() const {
  return std::ranges::any_of(runs, [](const RunRecord& run) { return !run.ok(); });
}

std::span<const MetricInfo> metricInfos() {
  return kMetrics;
}

// The metric must have a row in kMetrics: the reference returned points into that table.
const MetricInfo& info(Metric metric) {
  const auto it = std::ranges::find(kMetrics, metric, &MetricInfo::metric);
  assert(it != kMetrics.end());
  return *it;
}

// Gives the figure in the unit kMetrics names for it: 1.5 s of wall time is 1500 ms, and 2048 KiB
// is 2 MiB.
double value(const RunRecord& run, Metric metric) {
  switch (metric) {
    case Metric::Construction:
      return static_cast<double>(run.phases.construction);
    case Metric::Destruction:
      return static_cast<double>(run.phases.destruction);
    case Metric::Find:
      return static_cast<double>(run.phases.find);
    case Metric::Total:
      return static_cast<double>(run.phases.total);
    case Metric::Wall:
      return run.wallSeconds * 1000;
    case Metric::Cpu:
      return run.cpuSeconds * 1000;
    case Metric::PeakResident:
      return static_cast<double>(run.peakResidentKiB) / 1024;
  }
  return 0;
}

// Keeps the order in which the runs ran, which a search for a change of level depends on.
std::vector<double> samples(const BenchResult& result, std::size_t edition, Metric metric) {
  std::vector<double> values;
  for (const auto& run : result.runs) {
    if (run.edition == edition && !run.warmup && run.ok()) {
      values.push_back(value(run, metric));
    }
  }
  return values;
}

std::optional<Summary> summary(const BenchResult& result, std::size_t edition, Metric metric) {
  return summarize(samples(result, edition, metric));
}

// Returns the cause of failure, or none on success. The run's figures are set only after every
// check has passed, so a failed press leaves them as they were.
std::optional<std::string> readRun(const Edition& edition, const PressResult& press, RunRecord& run) {
  if (press.messages.size() != 1) {
    return "showed " + std::to_string(press.messages.size()) + " message boxes instead of one report";
  }
  const auto& message = press.messages.front();
  if (message.kind != "information") {
    return "showed an error: " + message.text;
  }
  auto parsed = parseReport(message.text, edition.format);
  if (const auto* error = std::get_if<ReportError>(&parsed)) {
    return "printed a report that cannot be read: " + error->cause;
  }
  run.phases = std::get<PhaseTimes>(parsed);
  run.wallSeconds = std::chrono::duration<double>(press.wallTime).count();
  run.cpuSeconds = std::chrono::duration<double>(press.cpuTime).count();
  run.peakResidentKiB = press.peakResidentKiB;
  return std::nullopt;
}

BenchResult runBench(const BenchSettings& settings, const ProgressObserver& onProgress,
                     const FailureObserver& onFailure) {
  BenchResult result{settings, {}};
  const auto schedule = interleavedSchedule(settings.editions.size(), settings.warmup, settings.runs);
  result.runs.reserve(schedule.size());
  for (const auto& slot : schedule) {
    const auto& edition = settings.editions[slot.edition];
    if (onProgress) {
      // Told before the press, so the first number is the runs already finished: 0 for the first
      // slot.
      onProgress({result.runs.size(), schedule.size(), edition.name, slot.round, slot.warmup});
    }
    RunRecord run;
    run.edition = slot.edition;
    run.round = slot.round;
    run.warmup = slot.warmup;
    measure(settings, edition, run);
    // A failure is told and recorded, and the bench goes on with the next slot.
    if (!run.ok() && onFailure) {
      onFailure(run);
    }
    result.runs.push_back(std::move(run));
  }
  if (onProgress) {
    // A last call with done equal to total and no edition name marks the end.
    onProgress({schedule.size(), schedule.size(), {}, 0, false});
  }
  return result;
}

}  // namespace suite
