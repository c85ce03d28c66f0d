// Every format a bench can be exported in, behind one interface: the option that asks for it, its help,
// and the file's content.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "suite/analysis/comparison.h"
#include "suite/run/bench.h"
#include "suite/system/machine.h"

namespace suite {

// What an export is written from.
struct ExportInput {
  const BenchResult& result;
  const MachineContext& context;
  const std::optional<Comparison>& comparison;  // with a baseline
};

struct BenchExport {
  std::string_view option;  // "--export-json"
  std::string_view help;
  // Writes the file's content to `out` as it makes it.
  void (*write)(const ExportInput& input, std::ostream& out);
};

// In the order of --help.
std::span<const BenchExport> benchExports();

}  // namespace suite
