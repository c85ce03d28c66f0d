/*
 * Builds made-up bench results for comparison tests and sends them through the real export and
 * import, so that a comparison sees what it would read from a saved file. benchOf and machine
 * supply the figures and their context, recordOf turns both into an ExportedBench, and find picks
 * one change out of the finished comparison.
 */
#include "tests/support/compared_benches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <variant>

#include "suite/export/bench_json.h"
#include "suite/export/saved_bench.h"
#include "tests/support/ostra_editions.h"

namespace suite::testing {

BenchResult benchOf(std::uint64_t construction, std::size_t rounds) {
  BenchResult result;
  // The order matters: run.row below is an index into these rows, and row 0 is the one that takes
  // the caller's construction time.
  result.settings.rows = {benchRow(kOop), benchRow(kPlain)};
  result.settings.runs = rounds;
  result.rounds = rounds;
  for (std::size_t round = 0; round < rounds; ++round) {
    for (std::size_t e = 0; e < 2; ++e) {
      RunRecord run;
      run.row = e;
      run.round = round;
      // Repeatable noise from 0 to 4 instead of random numbers: round 0 gives 0 and 3 for the two
      // rows, round 1 gives 2 and 0.
      const std::uint64_t noise = (round * 7 + e * 3) % 5;
      run.phases = {300 + noise, (e == 0 ? construction : 90) + noise, 50, 200};
      run.wallSeconds = 0.35 + static_cast<double>(noise) / 1000;
      run.cpuSeconds = run.wallSeconds;
      run.peakResidentKiB = 13000;
      run.exitCode = 0;
      result.runs.push_back(run);
    }
  }
  return result;
}

MachineContext machine(std::string compiler) {
  MachineContext context;
  context.cpuModel = "Some CPU";
  context.compiler = std::move(compiler);
  context.buildType = "Release";
  return context;
}

ExportedBench recordOf(const BenchResult& result, const MachineContext& context, const std::string& name) {
  auto read = readSavedBench(benchJson(result, context), name);
  if (const auto* cause = std::get_if<std::string>(&read)) {
    // This marks the test as failed without stopping it, so the caller goes on with an empty
    // record.
    ADD_FAILURE() << *cause;
    return {};
  }
  const auto& saved = std::get<SavedBench>(read);
  return comparedBench(saved.result, saved.context, saved.name);
}

// The result refers into comparison.changes, so the comparison must outlive it; do not pass a
// temporary and keep the reference.
const Change& find(const Comparison& comparison, const std::string& command, Metric metric) {
  const auto it = std::ranges::find_if(comparison.changes, [&](const Change& change) {
    return change.command == command && change.figure->key == metricInfo(metric).key;
  });
  if (it == comparison.changes.end()) {
    // Thrown rather than expected, so that a missing change fails the test instead of reading past the end.
    std::string message = "no change of ";
    message.append(command).append(" in ").append(metricInfo(metric).key);
    throw std::logic_error(message);
  }
  return *it;
}

}  // namespace suite::testing
