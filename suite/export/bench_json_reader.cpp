#include "suite/export/bench_json_reader.h"

#include <fstream>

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
  if (version < 1 || version > 2) {
    return name + " is of schema version " + std::to_string(version) + ", which this vantrel does not know";
  }
  ExportedBench record;
  record.name = name;
  record.context = exported.value("context", json::object());
  record.date = record.context.value("date", std::string());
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
  } catch (const json::exception& error) {
    return fault(error.what());
  }
  return record;
}

std::variant<ExportedBench, std::string> readBenchFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return "cannot read " + path;
  }
  const json exported = json::parse(in, nullptr, false);
  if (exported.is_discarded()) {
    return path + " is not JSON";
  }
  return readExportedBench(exported, path);
}

}  // namespace suite
