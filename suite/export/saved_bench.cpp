#include "suite/export/saved_bench.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "suite/analysis/estimates.h"
#include "suite/export/bench_fields.h"
#include "suite/export/json_fields.h"
#include "suite/run/metrics.h"
#include "suite/system/input_file.h"
#include "suite/util/json_text.h"
#include "suite/util/line_text.h"

namespace suite {

namespace {

using fields::contextFields;
using fields::rowFields;
using fields::RowName;
using fields::runFields;
using nlohmann::json;

// The export nests six levels deep (results, a row, its phases, a phase, its outliers); the rest is room
// for what a later version adds.
constexpr int kDeepestNesting = 16;

// In the order they are read: the settings say what the rows hold, the rows name what the runs ran.
template <class Io, class Result, class Context>
void benchFields(Io& io, Result& result, Context& context) {
  io.object("context", [&](auto& item) { contextFields(item, result, context); });
  const auto& settings = result.settings;
  io.array("results", result.settings.rows, [&](auto& item, auto& row) {
    rowFields(item, row, settings);
    if constexpr (std::same_as<Io, fields::Reader>) {
      row = benchRow(std::move(row.edition), row.allocator);
    }
    item.derived("command",
                 [&] { return settings.label(static_cast<std::size_t>(&row - settings.rows.data())); });
  });
  const RowName rowName(settings);
  io.array("runs", result.runs, [&](auto& item, auto& run) { runFields(item, run, settings, rowName); });
  io.since(4).array("repeated_runs", result.repeated,
                    [&](auto& item, auto& run) { runFields(item, run, settings, rowName); });
}

std::string notAnExport(const std::string& name, const std::string& cause) {
  return name + " is not a vantrel bench export: " + cause;
}

}  // namespace

json savedBenchJson(const BenchResult& result, const MachineContext& context) {
  json out = {{"schema_version", kBenchSchemaVersion}};
  fields::Writer writer(out);
  benchFields(writer, result, context);
  return out;
}

std::variant<SavedBench, std::string> readSavedBench(const json& exported, std::string name) {
  if (!exported.is_object() || !exported.contains("schema_version")) {
    return notAnExport(name, "it has no schema_version");
  }
  // Read as the integer it is written as, so that no version wraps onto a known one.
  const auto& version = exported["schema_version"];
  if (!version.is_number_integer()) {
    return notAnExport(name, "its \"schema_version\" is " + version.dump() + ", which is not a whole number");
  }
  const auto readable = [](auto number) {
    return std::cmp_greater_equal(number, kOldestBenchSchemaVersion) &&
           std::cmp_less_equal(number, kBenchSchemaVersion);
  };
  const bool known = version.is_number_unsigned() ? readable(version.get<std::uint64_t>())
                                                  : readable(version.get<std::int64_t>());
  if (!known) {
    return name + " is of schema version " + version.dump() + ", which this vantrel does not know";
  }
  SavedBench saved{std::move(name), {}, {}};
  try {
    fields::Reader reader(exported, "", version.get<int>());
    benchFields(reader, saved.result, saved.context);
  } catch (const fields::WrongField& wrong) {
    return notAnExport(saved.name, wrong.cause);
  }
  // What the bench printed of these it had made fit to print; a file made otherwise cannot move the
  // terminal of the one who reads it.
  for (auto& row : saved.result.settings.rows) {
    for (auto* text : {&row.edition.name, &row.edition.family, &row.edition.design, &row.name}) {
      *text = terminalText(*text);
    }
  }
  for (auto& run : saved.result.runs) {
    if (run.error) {
      run.error = terminalText(*run.error);
    }
  }
  return saved;
}

std::variant<SavedBench, std::string> readSavedBenchText(std::string_view text, std::string name) {
  // Nesting is bounded before anything is built, so that no input can exhaust the stack.
  auto parsed = parseJson(text, kDeepestNesting);
  if (const auto* cause = std::get_if<std::string>(&parsed)) {
    return name + " " + *cause;
  }
  return readSavedBench(std::get<json>(parsed), std::move(name));
}

std::variant<SavedBench, std::string> readSavedBenchFile(const std::string& path, std::istream& standardInput,
                                                         std::size_t largest) {
  if (path == "-") {
    // To its end, but no further than a file is read: standard input may be /dev/zero.
    std::string text;
    std::vector<char> block(std::size_t{1} << 16);
    while (text.size() <= largest &&
           standardInput.read(block.data(), static_cast<std::streamsize>(block.size()))) {
      text.append(block.data(), block.size());
    }
    if (standardInput.bad()) {
      return std::string("cannot read standard input");
    }
    text.append(block.data(), static_cast<std::size_t>(standardInput.gcount()));
    if (text.size() > largest) {
      return "cannot read standard input: it is larger than " + std::to_string(largest) + " bytes";
    }
    return readSavedBenchText(text, "standard input");
  }
  // The name as the messages and the comparisons show it.
  const auto name = terminalText(path);
  // A regular file of a bounded size: not a folder, a FIFO that may never end its open, nor a device
  // without end.
  auto content = readInputFile(path, largest);
  if (const auto* fault = std::get_if<InputFault>(&content)) {
    constexpr std::string_view kSystemReason = "cannot be read: ";
    const auto& reason = fault->reason;
    return "cannot read " + name + ": " +
           (reason.starts_with(kSystemReason) ? reason.substr(kSystemReason.size()) : "it " + reason);
  }
  return readSavedBenchText(std::get<std::string>(content), name);
}

ExportedBench comparedBench(const BenchResult& result, const MachineContext& context, std::string name) {
  ExportedBench record;
  record.name = std::move(name);
  record.date = context.date;
  record.context = json::object();
  fields::Writer writer(record.context);
  contextFields(writer, result, context);
  record.countsInstructions = result.settings.countsInstructions();
  for (std::size_t row = 0; row < result.settings.rows.size(); ++row) {
    auto& compared = record.rows.emplace_back();
    compared.command = result.settings.label(row);
    for (const auto& metric : metricInfos()) {
      const std::string key(metric.key);
      compared.samples[key] = samples(result, row, metric.metric);
      compared.resolution[key] = resolution(result, row, metric.metric);
    }
    if (!record.countsInstructions) {
      continue;
    }
    for (const auto& run : result.runs) {
      if (run.row != row || run.warmup || !run.ok() || !run.instructions) {
        continue;
      }
      // In millions, as a comparison shows them.
      compared.samples["construction_instructions"].push_back(
          static_cast<double>(run.instructions->construction) / 1e6);
      compared.samples["find_instructions"].push_back(static_cast<double>(run.instructions->find) / 1e6);
      compared.samples["destruction_instructions"].push_back(
          static_cast<double>(run.instructions->destruction) / 1e6);
    }
  }
  return record;
}

}  // namespace suite
