#include "tests/suite/history/recorded_benches.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "suite/export/bench_json.h"
#include "suite/export/saved_bench.h"
#include "suite/run/metrics.h"

namespace suite::testing {

namespace {

void expectSameEdition(const Edition& read, const Edition& recorded) {
  EXPECT_EQ(read.name, recorded.name);
  EXPECT_EQ(read.family, recorded.family);
  EXPECT_EQ(read.design, recorded.design);
  EXPECT_EQ(read.format, recorded.format);
  EXPECT_EQ(read.createButton, recorded.createButton);
  EXPECT_EQ(read.benchButton, recorded.benchButton);
  EXPECT_EQ(read.listBox, recorded.listBox);
  EXPECT_EQ(read.phaseFunctions.construction, recorded.phaseFunctions.construction);
  EXPECT_EQ(read.phaseFunctions.find, recorded.phaseFunctions.find);
  EXPECT_EQ(read.phaseFunctions.destruction, recorded.phaseFunctions.destruction);
  EXPECT_EQ(read.benchEntries, recorded.benchEntries);
  EXPECT_EQ(read.program, recorded.program);
  EXPECT_EQ(read.arguments, recorded.arguments);
  EXPECT_EQ(read.environment, recorded.environment);
  EXPECT_EQ(read.microbenchmark, recorded.microbenchmark);
  EXPECT_EQ(read.source, recorded.source);
  EXPECT_EQ(read.added, recorded.added);
}

void expectSameRun(const RunRecord& read, const RunRecord& recorded) {
  EXPECT_EQ(read.row, recorded.row);
  EXPECT_EQ(read.round, recorded.round);
  EXPECT_EQ(read.warmup, recorded.warmup);
  EXPECT_EQ(read.error, recorded.error);
  EXPECT_EQ(read.exitCode, recorded.exitCode);
  EXPECT_EQ(read.startSeconds, recorded.startSeconds);
  EXPECT_EQ(read.phases, recorded.phases);
  EXPECT_EQ(read.wallSeconds, recorded.wallSeconds);
  EXPECT_EQ(read.cpuSeconds, recorded.cpuSeconds);
  EXPECT_EQ(read.userSeconds, recorded.userSeconds);
  EXPECT_EQ(read.systemSeconds, recorded.systemSeconds);
  EXPECT_EQ(read.peakResidentKiB, recorded.peakResidentKiB);
  EXPECT_EQ(read.instructions, recorded.instructions);
  EXPECT_EQ(read.pinnedBusySeconds, recorded.pinnedBusySeconds);
  EXPECT_EQ(read.pinnedSpanSeconds, recorded.pinnedSpanSeconds);
}

}  // namespace

BenchResult everyFigure(std::size_t rounds) {
  BenchResult result;
  auto& settings = result.settings;
  Edition installed{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds};
  installed.phaseFunctions = {"TVTForm::FillTree", "TVTForm::FindPath", "TVTForm::ResetRoot"};
  installed.source = "share/vantrel/editions/ostra-oop.toml";
  Edition added{"mine", "kin", "floor", ReportFormat::Plain};
  added.createButton = "make";
  added.benchButton = "bench";
  added.listBox = "lines";
  added.benchEntries = 123457;
  added.program = "/opt/mine/twin";
  added.arguments = {"--quiet", "two words", "it's \"quoted\""};
  added.environment = {"MINE=1", "EMPTY="};
  added.microbenchmark = "bench/mine-bench";
  added.source = "editions/mine.toml";
  added.added = true;
  settings.rows = {benchRow(installed), benchRow(added, Allocator::Mimalloc)};
  settings.runs = rounds;
  settings.warmup = 1;
  settings.timeout = std::chrono::milliseconds(90123);
  settings.twinDir = "libexec/vantrel";
  settings.seed = 0xFEDCBA9876543210u;  // the highest bit set
  settings.targetPrecision = 0.02;
  settings.minRuns = 4;
  settings.cpus = {2, 3};
  settings.significance = 0.01;
  settings.allocators = {Allocator::System, Allocator::Mimalloc};
  settings.allocatorLibraries = {{Allocator::Mimalloc, "/usr/lib/x86_64-linux-gnu/libmimalloc.so.2"}};
  settings.instructionCounter = "/usr/bin/valgrind";
  settings.targetMetrics = {Metric::Find, Metric::PeakResident};
  settings.repeatInterfered = 4;
  for (std::size_t round = 0; round < rounds + 1; ++round) {
    for (std::size_t row = 0; row < settings.rows.size(); ++row) {
      RunRecord run;
      const auto step = static_cast<std::uint64_t>(10 * round + row);
      run.row = row;
      run.round = round == 0 ? 0 : round - 1;
      run.warmup = round == 0;
      run.exitCode = 0;
      run.startSeconds = 0.1 + 0.2 + static_cast<double>(step);  // 0.30000000000000004 and on
      run.phases = {900 + step, 500 + step, 300 + step, 100 + step};
      run.wallSeconds = 1.0 / 3.0 + static_cast<double>(step);
      run.cpuSeconds = 1e-300 * static_cast<double>(step + 1);
      run.userSeconds = 2.0;
      run.systemSeconds = 1234567.891e10;
      run.peakResidentKiB = 204800 + static_cast<long>(step);
      if (row == 0) {
        run.instructions =
            InstructionCounts{10'000'000'000u + step, 2'000'000'000u, 300'000'000u, 1'900'000'000u, 200, 10};
        run.pinnedBusySeconds = 0.75;
        // Traced to the nanosecond, with the counters of each phase.
        const double fine = static_cast<double>(step) + 0.123456789;
        PhaseUsages usage;
        usage.total = {.cpuNs = 880'000'000, .offCpuNs = 20'000'001, .faults = 300, .involuntarySwitches = 9};
        usage.construction = {.cpuNs = 490'000'000,
                              .offCpuNs = 10'000'000 + static_cast<std::int64_t>(step),
                              .faults = 200,
                              .involuntarySwitches = 5};
        usage.find = {.cpuNs = 99'000'000, .offCpuNs = 0, .faults = 0, .involuntarySwitches = 0};
        run.measured = MeasuredPhases{{900 + fine, 500 + fine, 300 + fine, 100 + fine}, 1e-6, true, usage};
      }
      run.pinnedSpanSeconds = 0.8;
      result.runs.push_back(run);
    }
  }
  if (rounds >= 2) {
    auto& failed = result.runs[3];
    failed.error = "the twin ended: killed by signal 9; it said \"no\" and 'no'; DROP TABLE runs; --";
    failed.exitCode.reset();
    failed.phases = {};
    result.runs[4].error = "exited with status 3";
    result.runs[4].exitCode = 3;
  }
  result.rounds = rounds;
  result.reachedPrecision = true;
  result.interruptedBy = 15;
  return result;
}

MachineContext everyField(std::string date, std::string host) {
  MachineContext context;
  context.date = std::move(date);
  context.hostName = std::move(host);
  context.cpuModel = "Example(R) CPU @ 2.90GHz";
  context.logicalCpus = 15;
  context.cpuMhz = 2893.204;
  context.scalingGovernor = "powersave";
  context.loadAverage = {0.25, 1.5, 3.75};
  context.kernel = "Linux 6.1.0-18-amd64 x86_64";
  context.operatingSystem = "Debian GNU/Linux 12 (bookworm)";
  context.vantrelVersion = "0.1.0";
  context.compiler = "g++ 12.2.0";
  context.buildType = "Release";
  context.sanitized = true;
  context.ldPreload = "libjemalloc.so.2";
  context.warnings = {"the CPU frequency governor is \"powersave\", not \"performance\"", "caf\xC3\xA9"};
  return context;
}

void expectRecorded(const RecordedBench& read, const BenchResult& result, const MachineContext& context,
                    const std::string& label) {
  EXPECT_EQ(read.label, label);
  const auto& r = read.context;
  EXPECT_EQ(r.date, context.date);
  EXPECT_EQ(r.hostName, context.hostName);
  EXPECT_EQ(r.cpuModel, context.cpuModel);
  EXPECT_EQ(r.logicalCpus, context.logicalCpus);
  EXPECT_EQ(r.cpuMhz, context.cpuMhz);
  EXPECT_EQ(r.scalingGovernor, context.scalingGovernor);
  EXPECT_EQ(r.loadAverage, context.loadAverage);
  EXPECT_EQ(r.kernel, context.kernel);
  EXPECT_EQ(r.operatingSystem, context.operatingSystem);
  EXPECT_EQ(r.vantrelVersion, context.vantrelVersion);
  EXPECT_EQ(r.compiler, context.compiler);
  EXPECT_EQ(r.buildType, context.buildType);
  EXPECT_EQ(r.sanitized, context.sanitized);
  EXPECT_EQ(r.ldPreload, context.ldPreload);
  EXPECT_EQ(r.warnings, context.warnings);

  const auto& s = read.result.settings;
  const auto& settings = result.settings;
  ASSERT_EQ(s.rows.size(), settings.rows.size());
  for (std::size_t row = 0; row < s.rows.size(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(s.rows[row].name, settings.rows[row].name);
    EXPECT_EQ(s.rows[row].allocator, settings.rows[row].allocator);
    expectSameEdition(s.rows[row].edition, settings.rows[row].edition);
  }
  EXPECT_EQ(s.runs, settings.runs);
  EXPECT_EQ(s.warmup, settings.warmup);
  EXPECT_EQ(s.timeout, settings.timeout);
  EXPECT_EQ(s.twinDir, settings.twinDir);
  EXPECT_EQ(s.seed, settings.seed);
  EXPECT_EQ(s.targetPrecision, settings.targetPrecision);
  EXPECT_EQ(s.minRuns, settings.minRuns);
  EXPECT_EQ(s.cpus, settings.cpus);
  EXPECT_EQ(s.significance, settings.significance);
  EXPECT_EQ(s.allocators, settings.allocators);
  EXPECT_EQ(s.allocatorLibraries, settings.allocatorLibraries);
  EXPECT_EQ(s.instructionCounter, settings.instructionCounter);
  EXPECT_EQ(s.targetMetrics, settings.targetMetrics);
  EXPECT_EQ(s.repeatInterfered, settings.repeatInterfered);

  EXPECT_EQ(read.result.rounds, result.rounds);
  EXPECT_EQ(read.result.reachedPrecision, result.reachedPrecision);
  EXPECT_EQ(read.result.interruptedBy, result.interruptedBy);
  ASSERT_EQ(read.result.runs.size(), result.runs.size());
  for (std::size_t run = 0; run < result.runs.size(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    expectSameRun(read.result.runs[run], result.runs[run]);
  }
  // What a bench export keeps, and what it shows, alike.
  EXPECT_EQ(savedBenchJson(read.result, read.context), savedBenchJson(result, context));
  EXPECT_EQ(benchJson(read.result, read.context), benchJson(result, context));
}

}  // namespace suite::testing
