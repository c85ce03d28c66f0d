/*
 * Runs the microbenchmark programs one process after another and gathers one ScalePoint for each
 * run. runScale walks budgets, phases and editions, and hands each point to runBenchmarkProcess,
 * which fills in either the figures or an error. A failed point stays in the result and the study
 * goes on; only a signal ends it early. bytesPerEntry later works on the finished points, pairing
 * two construction runs through ScaleResult::find.
 */
#include "suite/scale/scale.h"

#include <algorithm>
#include <cassert>

#include "suite/scale/benchmark_output.h"
#include "suite/system/interrupt.h"
#include "suite/system/process.h"
#include "suite/util/line_text.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

// The longest single wait for output, and so the longest gap between two samples of the peak
// memory while the process is silent.
constexpr auto kPeakInterval = std::chrono::milliseconds(20);

// The order here is the order phases run in, and the chart picks its dashes and markers by the
// same position. The benchmark names go into the filter as they stand, so they must match those in
// the programs.
constexpr std::array<ScalePhaseInfo, 3> kPhases{{
    {ScalePhase::Construction, "FillTree", "construction", "Construction"},
    {ScalePhase::MissedSearch, "FindPathMiss", "missed_search", "Missed search"},
    {ScalePhase::Destruction, "ResetRoot", "destruction", "Destruction"},
}};

// Runs one benchmark of `program` in a process of its own.
void runBenchmarkProcess(const ScaleSettings& settings, const std::filesystem::path& program,
                         ScalePoint& point) {
  const auto name = benchmarkName(point.phase, point.budget);
  // The filter is a regular expression. Without the closing $, FillTree/1000 would also match
  // FillTree/10000 and the larger budgets, and one process's peak memory would cover several
  // trees.
  std::vector<std::string> arguments{"--benchmark_filter=^" + name + "$", "--benchmark_format=json"};
  if (!settings.minTime.empty()) {
    arguments.push_back("--benchmark_min_time=" + settings.minTime);
  }
  if (settings.repetitions > 1) {
    arguments.push_back("--benchmark_repetitions=" + std::to_string(settings.repetitions));
  }
  auto started = Process::start(program.string(), arguments);
  if (auto* cause = std::get_if<std::string>(&started)) {
    point.error = *cause;
    return;
  }
  auto& process = std::get<Process>(started);
  // At once too, so that even a process that ends before the first wake has a figure of its own.
  process.notePeakResident();
  // One deadline for the whole run: lines that keep arriving do not extend it.
  const auto deadline = Clock::now() + settings.timeout;
  std::string output;
  std::string line;
  for (;;) {
    // Woken now and then to read the process's own peak memory while it runs: once it has exited, only a
    // figure that holds the runner's memory is left.
    const auto status = process.readLine(line, std::min(deadline, Clock::now() + kPeakInterval));
    // Sampled before the status is looked at, so a wake counts whether it brought a line, a
    // timeout or the end.
    process.notePeakResident();
    if (status == Process::ReadStatus::Line) {
      output += line + "\n";
      continue;
    }
    // Only the 20 ms wake ran out, not the time limit, so reading goes on.
    if (status == Process::ReadStatus::Timeout && Clock::now() < deadline) {
      continue;
    }
    if (status == Process::ReadStatus::Timeout) {
      point.error =
          "timed out after " + fixed(static_cast<double>(settings.timeout.count()) / 1000, 0) + " s";
    } else if (status == Process::ReadStatus::Overlong) {
      point.error = "printed an overlong line";
    } else if (status == Process::ReadStatus::ExitedHoldingOutput) {
      point.error = "exited, output still held open by its children";
    } else if (status == Process::ReadStatus::Interrupted) {
      point.error = "interrupted";
    }
    // A status that no branch above names leaves the error empty, which is what leads to wait
    // instead of kill below.
    break;
  }
  // Output can end before the process does, so the wait still runs against the same deadline; an
  // empty result means the process had to be killed.
  auto exit = point.error ? std::optional(process.kill()) : process.wait(deadline);
  if (!exit) {
    exit = process.kill();
    point.error = "did not end within the time limit";
  }
  // A cause found earlier is kept, or a timeout would be reported as the kill that followed it.
  if (!point.error && !exit->exitedNormally()) {
    point.error = exit->describe();
  }
  if (point.error) {
    const auto errorLine = lastErrorLine(process.errorOutput());
    if (!errorLine.empty()) {
      *point.error += "; its last error output: " + errorLine;
    }
    return;
  }
  // Must come before the fallback below, since it may set the peak from the program's own report.
  // Next in line is the peak sampled while the process ran, and last the ru_maxrss left after its
  // exit.
  point.error = readBenchmarkOutput(output, name, point);
  if (point.peakResidentKiB == 0) {
    point.peakResidentKiB = exit->peakResidentKiB > 0 ? exit->peakResidentKiB : exit->usage.ru_maxrss;
  }
}

}  // namespace

std::filesystem::path microbenchmarkProgram(const ScaleSettings& settings, const Edition& edition) {
  // An absolute path in the edition replaces the twin folder altogether, as operator/ of
  // std::filesystem::path does.
  return edition.microbenchmark.empty() ? settings.benchDir / (edition.name + "-bench")
                                        : settings.twinDir / edition.microbenchmark;
}

std::string benchmarkName(ScalePhase phase, long budget) {
  return std::string(scalePhaseInfo(phase).benchmark) + "/" + std::to_string(budget);
}

std::span<const ScalePhaseInfo> scalePhases() {
  return kPhases;
}

const ScalePhaseInfo& scalePhaseInfo(ScalePhase phase) {
  const auto it = std::ranges::find(kPhases, phase, &ScalePhaseInfo::phase);
  assert(it != kPhases.end());
  return *it;
}

bool ScaleResult::anyFailed() const {
  return std::ranges::any_of(points, [](const ScalePoint& point) { return !point.ok(); });
}

const ScalePoint* ScaleResult::find(std::size_t edition, ScalePhase phase, long budget) const {
  const auto it = std::ranges::find_if(points, [&](const ScalePoint& point) {
    return point.edition == edition && point.phase == phase && point.budget == budget;
  });
  // Null when that run never took place, as after an interrupted study. The pointer leads into
  // points and is good only while that vector is unchanged.
  return it == points.end() ? nullptr : &*it;
}

std::optional<double> bytesPerEntry(const ScaleResult& result, std::size_t edition, long budget) {
  const auto smallest = std::ranges::min(kScaleBudgets);
  if (budget == smallest) {
    return std::nullopt;
  }
  const auto* base = result.find(edition, ScalePhase::Construction, smallest);
  const auto* point = result.find(edition, ScalePhase::Construction, budget);
  // A peak that did not grow with the tree was read too early or too late to tell what an entry costs.
  if (base == nullptr || point == nullptr || !base->ok() || !point->ok() || point->entries <= base->entries ||
      point->peakResidentKiB <= base->peakResidentKiB) {
    return std::nullopt;
  }
  // The subtraction cancels the memory a process takes whatever its tree. With peaks of 5000 and
  // 5900 KiB at 1000 and 10000 entries, 900 * 1024 / 9000 gives 102.4 bytes per entry.
  return static_cast<double>(point->peakResidentKiB - base->peakResidentKiB) * 1024 /
         (point->entries - base->entries);
}

ScaleResult runScale(const ScaleSettings& settings, const ScaleObserver& onProgress) {
  ScaleResult result{settings, {}};
  const std::size_t total = kScaleBudgets.size() * kPhases.size() * settings.editions.size();
  for (const long budget : kScaleBudgets) {
    for (const auto& phase : kPhases) {
      for (std::size_t e = 0; e < settings.editions.size(); ++e) {
        const auto program = microbenchmarkProgram(settings, settings.editions[e]);
        if (onProgress) {
          onProgress(result.points.size(), total,
                     std::string(settings.editions[e].name) + " " + benchmarkName(phase.phase, budget));
        }
        ScalePoint point;
        point.edition = e;
        point.phase = phase.phase;
        point.budget = budget;
        // With an error code exists() does not throw; a path that cannot be examined counts as
        // absent and fails this point alone.
        std::error_code error;
        if (!std::filesystem::exists(program, error)) {
          point.error = "no microbenchmark program " + program.string();
        } else {
          runBenchmarkProcess(settings, program, point);
        }
        // Causes quote paths and the program's own words; a terminal and the export both take them.
        if (point.error) {
          point.error = terminalText(*point.error);
        }
        // Stored before the signal is checked, so the interrupted run is kept with its cause.
        // Failed points are stored too, which keeps points.size() equal to the number of finished
        // runs.
        result.points.push_back(std::move(point));
        // A signal ends the process under way (with its group) and the study.
        if (interruptSignal() != 0) {
          return result;
        }
      }
    }
  }
  if (onProgress) {
    onProgress(total, total, {});
  }
  return result;
}

}  // namespace suite
