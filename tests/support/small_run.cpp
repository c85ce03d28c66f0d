/*
 * Builds fixed bench data by hand, measuring nothing, so that expected values can be worked out
 * from the literals here.
 */
#include "tests/support/small_run.h"

#include <cstddef>
#include <cstdint>

#include "suite/editions/editions.h"

namespace suite::testing {

BenchResult smallRun() {
  BenchResult result;
  result.settings.rows = {benchRow({"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds}),
                          benchRow({"ostra-plain", "ostra", "plain", ReportFormat::MinutesSeconds})};
  result.settings.runs = 2;
  result.settings.warmup = 1;
  const auto run = [](std::size_t edition, std::size_t round, bool warmup, std::uint64_t construction,
                      double wall) {
    RunRecord record;
    record.row = edition;
    record.round = round;
    record.warmup = warmup;
    // The first figure is the sum of the other three: construction 900 gives 1200, 900, 100, 200.
    record.phases = {construction + 300, construction, 100, 200};
    record.wallSeconds = wall;
    record.cpuSeconds = wall * 0.9;
    record.userSeconds = wall * 0.75;
    record.systemSeconds = wall * 0.15;
    record.exitCode = 0;
    record.startSeconds = 2 * wall;
    record.peakResidentKiB = 20480;
    return record;
  };
  // The warm-up and the first measured round both carry round 0; only the warmup flag tells them
  // apart.
  result.runs = {run(0, 0, true, 900, 1.3),  run(1, 0, true, 500, 0.9),   run(0, 0, false, 800, 1.2),
                 run(1, 0, false, 400, 0.8), run(0, 1, false, 1000, 1.4), run(1, 1, false, 0, 0)};
  // Relies on ostra-plain's second run staying last in the list above.
  result.runs.back().error = "killed by signal 11 (Segmentation fault), \"quoted\"";
  // The lambda stored 0; a run killed by a signal has no exit code.
  result.runs.back().exitCode.reset();
  result.rounds = 2;
  return result;
}

MachineContext someMachine() {
  MachineContext context;
  context.date = "2024-05-01T10:00:00+02:00";
  context.hostName = "bench-host";
  context.logicalCpus = 8;
  context.cpuMhz = 2400.5;
  context.buildType = "Release";
  return context;
}

}  // namespace suite::testing
