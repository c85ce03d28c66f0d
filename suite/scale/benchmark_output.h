// Reading one benchmark's figures from Google Benchmark's JSON output.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "suite/scale/scale.h"

namespace suite {

// The figures of benchmark `name` in Google Benchmark's JSON output: its counters entries and
// ns_per_entry, and peak_rss_kib into the point's peak memory when the program reports it (the largest
// of its repetitions); on failure, the cause.
std::optional<std::string> readBenchmarkOutput(std::string_view output, std::string_view name,
                                               ScalePoint& point);

}  // namespace suite
