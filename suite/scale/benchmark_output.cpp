#include "suite/scale/benchmark_output.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "suite/stats/statistics.h"
#include "suite/util/number_text.h"

namespace suite {

using nlohmann::json;

namespace {

// No entry of a process that --timeout lets run a day at the most takes longer than that day.
constexpr double kLongestNsPerEntry = 86400e9;
// Far beyond any tree the budgets make, and still counted exactly in a double.
constexpr double kMostEntries = 9007199254740992.0;
constexpr double kMostKibibytes = 9.2e18;

// Why `value` is no figure from `lowest` to `highest` ("is -5"), or empty when it is one.
std::string outOfRange(double value, double lowest, double highest) {
  if (std::isfinite(value) && value >= lowest && value <= highest) {
    return {};
  }
  return "is " + shortNumber(value);
}

}  // namespace

std::optional<std::string> readBenchmarkOutput(std::string_view output, std::string_view name,
                                               ScalePoint& point) {
  const json parsed = json::parse(output, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("benchmarks") ||
      !parsed["benchmarks"].is_array()) {
    return std::string("printed what is not Google Benchmark's JSON");
  }
  std::vector<double> nsPerEntry;
  std::vector<double> entries;
  for (const auto& benchmark : parsed["benchmarks"]) {
    if (!benchmark.is_object() || benchmark.value("run_name", benchmark.value("name", "")) != name ||
        benchmark.value("run_type", "iteration") != "iteration") {
      continue;
    }
    if (benchmark.value("error_occurred", false)) {
      return "reported an error: " + benchmark.value("error_message", std::string("no cause given"));
    }
    const auto ns = benchmark.find("ns_per_entry");
    const auto made = benchmark.find("entries");
    if (ns == benchmark.end() || !ns->is_number() || made == benchmark.end() || !made->is_number()) {
      return "has no counters entries and ns_per_entry in " + std::string(name);
    }
    if (const auto wrong = outOfRange(ns->get<double>(), 0, kLongestNsPerEntry); !wrong.empty()) {
      return "has a counter ns_per_entry that " + wrong + ", which is no time per entry, in " +
             std::string(name);
    }
    if (const auto wrong = outOfRange(made->get<double>(), 1, kMostEntries); !wrong.empty()) {
      return "has a counter entries that " + wrong + ", which is no count of entries made, in " +
             std::string(name);
    }
    nsPerEntry.push_back(ns->get<double>());
    entries.push_back(made->get<double>());
    // The program's own reading of its peak is exact; the runner's sampling from outside is not.
    if (const auto peak = benchmark.find("peak_rss_kib"); peak != benchmark.end()) {
      if (!peak->is_number() || !outOfRange(peak->get<double>(), 0, kMostKibibytes).empty()) {
        return "has a counter peak_rss_kib that is not a number of KiB in " + std::string(name);
      }
      point.peakResidentKiB = std::max(point.peakResidentKiB, static_cast<long>(peak->get<double>()));
    }
  }
  if (nsPerEntry.empty()) {
    return "has no benchmark " + std::string(name);
  }
  // Repetitions, when the program makes them, count by their median.
  point.nsPerEntry = *median(nsPerEntry);
  point.entries = *median(entries);
  return std::nullopt;
}

}  // namespace suite
