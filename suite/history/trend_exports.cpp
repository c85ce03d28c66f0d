/*
 * Turns finished trends into two exports, one JSON tree and one CSV text. Values are copied as
 * they stand, except a step's relative change, which the JSON side works out from the two levels.
 * Both walk the trends in the order given and look up key and unit once per trend. A step names
 * its bench by position among the trend's points, so JSON resolves it to that bench's label and
 * date, while CSV asks at each point whether a step begins there. A missing figure becomes null in
 * JSON and an empty field in CSV.
 */
#include "suite/history/trend_exports.h"

#include "suite/export/bench_csv.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

using nlohmann::json;

constexpr int kTrendsSchemaVersion = 1;

json optionalJson(const std::optional<double>& value) {
  return value ? json(*value) : json(nullptr);
}

// The step whose new level begins at the trend's `point`th bench, if one does.
const HistoryStep* stepAt(const Trend& trend, std::size_t point) {
  // The result points into trend.steps, so it is good only while the trend lives unchanged.
  for (const auto& step : trend.steps) {
    if (step.at == point) {
      return &step;
    }
  }
  return nullptr;
}

}  // namespace

json trendsJson(const Trends& trends) {
  // The "trends" array is set up front so that a history without any exports [] rather than null.
  json out = {{"schema_version", kTrendsSchemaVersion},
              {"history", trends.history},
              {"machine", trends.machine},
              {"benches", trends.benches},
              {"notes", trends.notes},
              {"trends", json::array()}};
  for (const auto& trend : trends.trends) {
    const auto& metric = metricInfo(trend.metric);
    json points = json::array();
    for (const auto& point : trend.points) {
      points.push_back(
          {{"bench", point.bench},
           {"label", point.label},
           {"date", point.date},
           {"runs", point.runs},
           {"median", optionalJson(point.median)},
           {"interval",
            point.interval ? json::array({point.interval->low, point.interval->high}) : json(nullptr)},
           {"interval_confidence", point.interval ? json(point.interval->confidence) : json(nullptr)},
           {"change", optionalJson(point.change)}});
    }
    json steps = json::array();
    for (const auto& step : trend.steps) {
      // The index is not checked: step.at must be a position within trend.points.
      const auto& point = trend.points[step.at];
      steps.push_back({{"bench", point.bench},
                       {"label", point.label},
                       {"date", point.date},
                       {"before", step.before},
                       {"after", step.after},
                       {"change", step.before != 0 ? json(step.after / step.before - 1) : json(nullptr)},
                       {"p_value", step.pValue}});
    }
    out["trends"].push_back({{"edition", trend.row},
                             {"metric", metric.key},
                             {"unit", metric.unit},
                             {"benches", points},
                             {"steps", steps}});
  }
  return out;
}

std::string trendsCsv(const Trends& trends) {
  std::string out = "edition,metric,unit,bench,label,date,runs,median,low,high,change,step_p\n";
  for (const auto& trend : trends.trends) {
    const auto& metric = metricInfo(trend.metric);
    for (std::size_t i = 0; i < trend.points.size(); ++i) {
      const auto& point = trend.points[i];
      const auto* step = stepAt(trend, i);
      const auto number = [](const std::optional<double>& value, int decimals) {
        return value ? fixed(*value, decimals) : std::string();
      };
      // The change is a fraction and gets six decimals, where three would turn 0.0014 into 0.001.
      // The p-value goes through JSON's number writer because fixed decimals would print a tiny
      // one as zero.
      out += csvField(trend.row) + "," + std::string(metric.key) + "," + std::string(metric.unit) + "," +
             std::to_string(point.bench) + "," + csvField(point.label) + "," + csvField(point.date) + "," +
             std::to_string(point.runs) + "," + number(point.median, 3) + "," +
             number(point.interval ? std::optional(point.interval->low) : std::nullopt, 3) + "," +
             number(point.interval ? std::optional(point.interval->high) : std::nullopt, 3) + "," +
             number(point.change, 6) + "," + (step ? json(step->pValue).dump() : std::string()) + "\n";
    }
  }
  return out;
}

}  // namespace suite
