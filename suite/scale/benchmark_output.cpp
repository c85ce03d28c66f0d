/*
 * Turns the JSON text that one benchmark process printed into the figures of a ScalePoint. Rows of
 * the wanted benchmark are collected first and reduced to medians at the end, so a failure returns
 * its cause before nsPerEntry or entries is touched.
 */
#include "suite/scale/benchmark_output.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "suite/stats/statistics.h"

namespace suite {

using nlohmann::json;

std::optional<std::string> readBenchmarkOutput(std::string_view output, std::string_view name,
                                               ScalePoint& point) {
  // With these arguments malformed text yields a discarded value instead of an exception, and the
  // next check turns that into a cause.
  const json parsed = json::parse(output, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("benchmarks") ||
      !parsed["benchmarks"].is_array()) {
    return std::string("printed what is not Google Benchmark's JSON");
  }
  std::vector<double> nsPerEntry;
  std::vector<double> entries;
  for (const auto& benchmark : parsed["benchmarks"]) {
    // With repetitions Google Benchmark also lists aggregate rows such as the mean; skipping them
    // keeps only single runs in the medians.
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
    nsPerEntry.push_back(ns->get<double>());
    entries.push_back(made->get<double>());
    // The program's own reading of its peak is exact; the runner's sampling from outside is not.
    if (const auto peak = benchmark.find("peak_rss_kib"); peak != benchmark.end()) {
      if (!peak->is_number() || peak->get<double>() < 0) {
        return "has a counter peak_rss_kib that is not a number of KiB in " + std::string(name);
      }
      // Repetitions reporting 900 and 1200 KiB leave a point that began at 0 with 1200.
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
