/*
 * Goes through the timed phases by a table of member pointers, works out what share of each one's
 * span was spent off the processor, and keeps the largest that passes both limits. The phase name
 * in the result views a literal of that table, so it outlives the run.
 */
#include "suite/run/interference.h"

#include <array>

#include "suite/util/number_text.h"

namespace suite {

namespace {

struct TimedPhase {
  PhaseUsage PhaseUsages::*usage;
  std::string_view name;
};

// In the order a pass times them.
constexpr std::array<TimedPhase, 3> kTimedPhases{{
    {&PhaseUsages::construction, "construction"},
    {&PhaseUsages::find, "find"},
    {&PhaseUsages::destruction, "destruction"},
}};

}  // namespace

std::optional<Interference> interference(const RunRecord& run) {
  if (!run.ok() || !run.measured || !run.measured->usage) {
    return std::nullopt;
  }
  std::optional<Interference> found;
  for (const auto& [member, name] : kTimedPhases) {
    const auto& usage = (*run.measured->usage).*member;
    const auto span = usage.cpuNs + usage.offCpuNs;
    // 15000 ns off in a span of 100000 is 15 %, yet under the floor and so passed over.
    if (usage.offCpuNs <= kLeastOffProcessorNs || span <= 0) {
      continue;
    }
    const double share = static_cast<double>(usage.offCpuNs) / static_cast<double>(span);
    if (share > kInterferedShare && (!found || share > found->share)) {
      found = Interference{name, share};
    }
  }
  return found;
}

std::string interferenceText(const Interference& found) {
  return percentText(found.share) + " of its " + std::string(found.phase) + " off the processor";
}

}  // namespace suite
