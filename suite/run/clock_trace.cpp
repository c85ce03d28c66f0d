/*
 * Reads a trace event's JSON into a ClockTrace, one reading after another, and stops at the first
 * fault with a text that says where it lies. Each number goes through count, so a trace that is
 * returned holds no negative figure. Keys it does not look for are passed over without a fault.
 */
#include "suite/run/clock_trace.h"

#include <array>
#include <limits>

#include <nlohmann/json.hpp>

namespace suite {

namespace {

using nlohmann::json;

// In the order of ProcessCounters' fields, which readClockTrace fills from these by position: a
// key moved here would land in another field.
constexpr std::array<const char*, 3> kCounterKeys = {"cpuNs", "faults", "switches"};

// A count of nanoseconds or of events: a whole number from 0 to the largest signed 64-bit one.
std::optional<std::int64_t> count(const json& value) {
  // The parser stores a whole number without a minus sign as unsigned, so ordinary figures come
  // this way. The limit is tested before the cast: 9223372036854775808 is refused instead of
  // turning negative.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(number);
    }
  } else if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    return value.get<std::int64_t>();
  }
  // Text, null and fractions end here, and so does 3.0, which JSON for C++ holds as a
  // floating-point number.
  return std::nullopt;
}

std::string notACount(const char* key) {
  return std::string("\"") + key + "\" is not a whole number from 0";
}

}  // namespace

std::variant<ClockTrace, std::string> readClockTrace(const json& event) {
  const auto readings = event.find("readings");
  if (readings == event.end() || !readings->is_array()) {
    return std::string("no array \"readings\"");
  }
  ClockTrace trace;
  for (std::size_t i = 0; i < readings->size(); ++i) {
    const json& reading = (*readings)[i];
    const std::string where = "reading " + std::to_string(i + 1) + ": ";
    if (!reading.is_object()) {
      return where + "not an object";
    }
    ClockReading read;
    const auto ns = reading.find("ns");
    if (ns == reading.end()) {
      return where + "no \"ns\"";
    }
    const auto at = count(*ns);
    if (!at) {
      return where + notACount("ns");
    }
    read.ns = *at;
    // Stands when the event gives no doneNs.
    read.doneNs = *at;
    if (const auto done = reading.find("doneNs"); done != reading.end()) {
      const auto doneAt = count(*done);
      if (!doneAt) {
        return where + notACount("doneNs");
      }
      read.doneNs = *doneAt;
    }
    std::array<std::int64_t, kCounterKeys.size()> counters{};
    std::size_t given = 0;
    for (std::size_t k = 0; k < kCounterKeys.size(); ++k) {
      const auto value = reading.find(kCounterKeys[k]);
      if (value == reading.end()) {
        continue;
      }
      const auto counted = count(*value);
      if (!counted) {
        return where + notACount(kCounterKeys[k]);
      }
      counters[k] = *counted;
      ++given;
    }
    // One or two of the three, say cpuNs and faults alone, fail the whole trace, so whoever finds
    // counters can use all of them.
    if (given == kCounterKeys.size()) {
      read.counters = ProcessCounters{counters[0], counters[1], counters[2]};
    } else if (given != 0) {
      return where + "\"cpuNs\", \"faults\" and \"switches\" come together or not at all";
    }
    trace.readings.push_back(read);
  }
  if (const auto lost = event.find("lost"); lost != event.end()) {
    const auto counted = count(*lost);
    if (!counted) {
      return notACount("lost");
    }
    // count has ruled out negatives, so the cast keeps the value.
    trace.lost = static_cast<std::uint64_t>(*counted);
  }
  return trace;
}

}  // namespace suite
