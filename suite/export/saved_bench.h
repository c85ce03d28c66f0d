// A bench as its JSON export keeps it: the machine, the settings, every row and every run. What the bench
// showed is made again from these by the code that first made it (the summaries and ratios of the export
// are such outputs, written for other readers and never read back). `report` renders a saved bench,
// `compare` and `bench --baseline` compare it; they read it with the one reader here.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "suite/analysis/comparison.h"
#include "suite/run/bench.h"
#include "suite/system/machine.h"

namespace suite {

// The schema version of the bench export (vantrel-bench.schema.json): what is written, and the newest
// that is read.
inline constexpr int kBenchSchemaVersion = 4;
// The oldest that is read; the fields added since are taken as that version's bench had them.
inline constexpr int kOldestBenchSchemaVersion = 2;

struct SavedBench {
  std::string name;  // the file, as the user named it; "standard input" for -
  BenchResult result;
  MachineContext context;
};

// The saved fields of a bench with its schema version, as the export holds them.
nlohmann::json savedBenchJson(const BenchResult& result, const MachineContext& context);

// Reads a bench export, each field checked for its type and for a value the bench could have written;
// anything else is one line naming `name`, the field and what is wrong with it.
std::variant<SavedBench, std::string> readSavedBench(const nlohmann::json& exported, std::string name);
// The same from JSON text, nested no deeper than an export can be.
std::variant<SavedBench, std::string> readSavedBenchText(std::string_view text, std::string name);
// Far beyond the export of the most runs a bench makes, and a bound on what a device without end gives.
inline constexpr std::size_t kLargestExport = std::size_t{1} << 30;

// The same from the file at `path`, or from `standardInput` for "-", of at most `largest` bytes. Only a
// regular file is read, opened without waiting: a folder, a FIFO or a device is refused, as is one that
// cannot be opened, with the system's reason.
std::variant<SavedBench, std::string> readSavedBenchFile(const std::string& path, std::istream& standardInput,
                                                         std::size_t largest = kLargestExport);

// What a comparison reads of a bench, taken from it as it is in memory.
ExportedBench comparedBench(const BenchResult& result, const MachineContext& context, std::string name);

}  // namespace suite
