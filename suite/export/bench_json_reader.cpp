#include "suite/export/bench_json_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>

#include "suite/run/metrics.h"

namespace suite {

namespace {

using nlohmann::json;

std::vector<double> scaledTimes(const json& values, double scale) {
  std::vector<double> out;
  for (const auto& value : values) {
    out.push_back(value.get<double>() * scale);
  }
  return out;
}

// Each row's instructions per phase over its measured successful runs, in millions.
void readInstructions(const json& runs, ExportedBench& record) {
  for (const auto& run : runs) {
    if (run.at("warmup").get<bool>() || !run.at("ok").get<bool>() || !run.contains("instructions")) {
      continue;
    }
    const auto command = run.at("command").get<std::string>();
    const auto row = std::ranges::find(record.rows, command, &ExportedBench::Row::command);
    if (row == record.rows.end()) {
      continue;
    }
    for (const char* phase : {"construction", "find", "destruction"}) {
      row->samples[std::string(phase) + "_instructions"].push_back(
          run.at("instructions").at(phase).get<double>() / 1e6);
    }
  }
}

}  // namespace

std::variant<ExportedBench, std::string> readExportedBench(const json& exported, std::string name) {
  const auto fault = [&](const std::string& what) {
    return name + " is not a vantrel bench export: " + what;
  };
  if (!exported.is_object() || !exported.contains("schema_version") ||
      !exported["schema_version"].is_number_integer()) {
    return fault("it has no schema_version");
  }
  const auto version = exported["schema_version"].get<int>();
  if (version < 1 || version > 3) {
    return name + " is of schema version " + std::to_string(version) + ", which this vantrel does not know";
  }
  ExportedBench record;
  record.name = name;
  record.context = exported.value("context", json::object());
  record.date = record.context.value("date", std::string());
  record.countsInstructions = record.context.contains("settings") &&
                              record.context["settings"].value("count", json()) == json("instructions");
  if (!exported.contains("results") || !exported["results"].is_array()) {
    return fault("it has no results");
  }
  try {
    for (const auto& result : exported["results"]) {
      ExportedBench::Row row;
      row.command = result.at("command").get<std::string>();
      for (const auto& metric : metricInfos()) {
        const std::string key(metric.key);
        if (metric.metric == Metric::PeakResident) {
          row.samples[key] = scaledTimes(result.at("peak_rss_kib").at("values"), 1.0 / 1024);
        } else {
          row.samples[key] = scaledTimes(result.at("phases").at(key).at("times"), 1000);
        }
      }
      record.rows.push_back(std::move(row));
    }
    if (record.countsInstructions) {
      readInstructions(exported.at("runs"), record);
    }
  } catch (const json::exception& error) {
    return fault(error.what());
  }
  return record;
}

std::variant<ExportedBench, std::string> readBenchStream(std::istream& in, const std::string& name) {
  const json exported = json::parse(in, nullptr, false);
  if (exported.is_discarded()) {
    return name + " is not JSON";
  }
  return readExportedBench(exported, name);
}

std::variant<ExportedBench, std::string> readBenchFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return "cannot read " + path + ": " + std::strerror(errno);
  }
  return readBenchStream(in, path);
}

}  // namespace suite
