// Benches of the two Ostra editions that differ in one figure, read back from their exports, for the
// tests of a comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "suite/analysis/comparison.h"
#include "suite/run/bench.h"
#include "suite/run/metrics.h"
#include "suite/system/machine.h"

namespace suite::testing {

// `rounds` rounds of both editions; ostra-oop's construction takes `construction` ms plus a little noise.
BenchResult benchOf(std::uint64_t construction, std::size_t rounds = 20);

MachineContext machine(std::string compiler = "g++ 12.2.0");

// `result` exported and read back as the file `name`; a failure to read it fails the test.
ExportedBench recordOf(const BenchResult& result, const MachineContext& context, const std::string& name);

// The change of `metric` for the row `command`; its absence fails the test.
const Change& find(const Comparison& comparison, const std::string& command, Metric metric);

}  // namespace suite::testing
