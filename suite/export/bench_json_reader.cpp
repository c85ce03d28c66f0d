/*
 * Turns an exported bench's JSON back into an ExportedBench, from a file, a stream or an already
 * parsed document. Each entry point hands on to the next: the file is opened and read as a stream,
 * the stream's text is parsed with a bound on its nesting, and the parsed document is checked and
 * copied into rows. The helpers throw WrongField with the path of the field at fault;
 * readExportedBench catches it and returns the cause as text. Samples are converted on the way in,
 * seconds to milliseconds and KiB to MiB.
 */
#include "suite/export/bench_json_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <iterator>
#include <limits>

#include "suite/run/metrics.h"
#include "suite/util/json_text.h"

namespace suite {

namespace {

using nlohmann::json;

// The export nests six levels deep (results, a row, its phases, a phase, its outliers); the rest is room
// for what a later version adds.
constexpr int kDeepestNesting = 16;
// Versions 1 up to this one are accepted; readExportedBench refuses a higher one before it looks
// at the results or the context.
constexpr std::uint64_t kNewestSchemaVersion = 3;
// The most milliseconds a report's 64-bit count holds; a sample beyond it is no time this bench measured.
constexpr double kLongestMillis = static_cast<double>(std::numeric_limits<std::int64_t>::max());

// A field of the wrong type or value: its name, as a path from the file's top, and what it must be.
struct WrongField {
  // Read on after "is not a vantrel bench export: ", so it starts with "it has" or "its".
  std::string cause;
};

// Returns a pointer into `object`, valid as long as that document lives, or null when the key is
// absent.
const json* member(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// `path` is a prefix that ends in its own dot: "results[0]." and "command" are reported as
// "results[0].command".
const json& required(const json& object, const std::string& path, const char* key) {
  const auto* found = member(object, key);
  if (found == nullptr) {
    throw WrongField{"it has no \"" + path + key + "\""};
  }
  return *found;
}

// number_float stands here for any number, since the parser stores 12 as an integer and 12.5 as a
// float; the other types must match exactly.
const json& ofType(const json& value, const std::string& name, json::value_t type, const char* what) {
  const bool fits = type == json::value_t::number_float ? value.is_number() : value.type() == type;
  if (!fits) {
    throw WrongField{"its \"" + name + "\" is not " + what};
  }
  return value;
}

const json& object(const json& parent, const std::string& path, const char* key) {
  return ofType(required(parent, path, key), path + key, json::value_t::object, "an object");
}

const json& array(const json& parent, const std::string& path, const char* key) {
  return ofType(required(parent, path, key), path + key, json::value_t::array, "an array");
}

// Seconds or KiB as written, in the metric's unit: finite, not negative, and within what was measurable.
std::vector<double> samples(const json& values, const std::string& name, double scale) {
  std::vector<double> out;
  std::size_t index = 0;
  for (const auto& value : values) {
    const auto at = name + "[" + std::to_string(index++) + "]";
    ofType(value, at, json::value_t::number_float, "a number");
    // 0.25 seconds times 1000 become 250 ms; 2048 KiB times 1/1024 become 2 MiB.
    const double scaled = value.get<double>() * scale;
    // The negated test also catches NaN, and the finite test a product that overflowed: 1e306
    // seconds times 1000 is infinite.
    if (!(scaled >= 0) || !std::isfinite(scaled) || scaled > kLongestMillis) {
      throw WrongField{"its \"" + at + "\" is " + value.dump() + ", which is no time or size measured"};
    }
    out.push_back(scaled);
  }
  return out;
}

ExportedBench::Row readRow(const json& result, std::size_t index) {
  const auto path = "results[" + std::to_string(index) + "].";
  ofType(result, path.substr(0, path.size() - 1), json::value_t::object, "an object");
  ExportedBench::Row row;
  row.command = ofType(required(result, path, "command"), path + "command", json::value_t::string, "a text")
                    .get<std::string>();
  // Each metric of metricInfos() must be there; one that is missing refuses the whole file.
  for (const auto& metric : metricInfos()) {
    const std::string key(metric.key);
    if (metric.metric == Metric::PeakResident) {
      const auto& peak = object(result, path, "peak_rss_kib");
      row.samples[key] =
          samples(array(peak, path + "peak_rss_kib.", "values"), path + "peak_rss_kib.values", 1.0 / 1024);
    } else {
      const auto phasePath = path + "phases." + key + ".";
      const auto& phase = object(object(result, path, "phases"), path + "phases.", key.c_str());
      row.samples[key] = samples(array(phase, phasePath, "times"), phasePath + "times", 1000);
    }
  }
  return row;
}

// Each row's instructions per phase over its measured successful runs, in millions.
void readInstructions(const json& runs, ExportedBench& record) {
  std::size_t index = 0;
  for (const auto& run : runs) {
    const auto path = "runs[" + std::to_string(index++) + "].";
    ofType(run, path.substr(0, path.size() - 1), json::value_t::object, "an object");
    const bool warmup =
        ofType(required(run, path, "warmup"), path + "warmup", json::value_t::boolean, "true or false")
            .get<bool>();
    const bool ok =
        ofType(required(run, path, "ok"), path + "ok", json::value_t::boolean, "true or false").get<bool>();
    // Runs that were warm-ups, failed or carry no counts add nothing, but their flags have been
    // type-checked by then.
    if (warmup || !ok || !run.contains("instructions")) {
      continue;
    }
    const auto command =
        ofType(required(run, path, "command"), path + "command", json::value_t::string, "a text")
            .get<std::string>();
    // Runs are tied to rows by the command text: of rows with equal text the first takes the
    // counts, and a run that matches no row is passed over.
    const auto row = std::ranges::find(record.rows, command, &ExportedBench::Row::command);
    if (row == record.rows.end()) {
      continue;
    }
    const auto& counts = object(run, path, "instructions");
    for (const char* phase : {"construction", "find", "destruction"}) {
      const auto& count = ofType(required(counts, path + "instructions.", phase),
                                 path + "instructions." + phase, json::value_t::number_float, "a number");
      // A count of 2500000 under "find" is added as 2.5 to "find_instructions".
      row->samples[std::string(phase) + "_instructions"].push_back(count.get<double>() / 1e6);
    }
  }
}

}  // namespace

std::variant<ExportedBench, std::string> readExportedBench(const json& exported, std::string name) {
  const auto fault = [&](const std::string& what) {
    return name + " is not a vantrel bench export: " + what;
  };
  // contains() goes first because operator[] on a const document must not be given an absent key.
  if (!exported.is_object() || !exported.contains("schema_version") ||
      !exported["schema_version"].is_number_integer()) {
    return fault("it has no schema_version");
  }
  // Read as the integer it is written as, so that no version wraps onto a known one.
  const auto& version = exported["schema_version"];
  // The parser stores a non-negative integer as unsigned, so the signed branch meets negative
  // numbers, which fail the test for at least 1, and signed values of documents built in code.
  const bool known =
      version.is_number_unsigned()
          ? version.get<std::uint64_t>() >= 1 && version.get<std::uint64_t>() <= kNewestSchemaVersion
          : version.get<std::int64_t>() >= 1 &&
                static_cast<std::uint64_t>(version.get<std::int64_t>()) <= kNewestSchemaVersion;
  if (!known) {
    return name + " is of schema version " + version.dump() + ", which this vantrel does not know";
  }
  if (!exported.contains("results") || !exported["results"].is_array()) {
    return fault("it has no results");
  }
  ExportedBench record;
  record.name = name;
  // The checks below throw WrongField from any depth; the partly filled record is then dropped and
  // the cause returned in its place.
  try {
    if (const auto* context = member(exported, "context"); context != nullptr) {
      record.context = ofType(*context, "context", json::value_t::object, "an object");
      if (const auto* date = member(*context, "date"); date != nullptr) {
        record.date = ofType(*date, "context.date", json::value_t::string, "a text").get<std::string>();
      }
    } else {
      record.context = json::object();
    }
    std::size_t index = 0;
    for (const auto& result : exported["results"]) {
      record.rows.push_back(readRow(result, index++));
    }
    // value() throws on anything but an object, which the check of the context above rules out.
    // Missing settings become an empty object, so the instructions then count as not measured.
    const auto& settings = record.context.value("settings", json::object());
    record.countsInstructions =
        settings.is_object() && settings.value("count", json()) == json("instructions");
    // "runs" is demanded only here; a file that counted no instructions may lack it.
    if (record.countsInstructions) {
      readInstructions(array(exported, "", "runs"), record);
    }
  } catch (const WrongField& wrong) {
    return fault(wrong.cause);
  }
  return record;
}

std::variant<ExportedBench, std::string> readBenchStream(std::istream& in, const std::string& name) {
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    return "cannot read " + name;
  }
  // Nesting is bounded before anything is built, so that no input can exhaust the stack.
  auto parsed = parseJson(text, kDeepestNesting);
  if (const auto* cause = std::get_if<std::string>(&parsed)) {
    return name + " " + *cause;
  }
  return readExportedBench(std::get<json>(parsed), name);
}

std::variant<ExportedBench, std::string> readBenchFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return "cannot read " + path + ": " + std::strerror(errno);
  }
  return readBenchStream(in, path);
}

}  // namespace suite
