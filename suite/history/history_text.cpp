/*
 * Turns computed trends into the plain text of a terminal report: a heading, the notes, then for
 * each trend a table followed by its steps. Nothing is calculated here but a step's percentage.
 * Labels, dates and names go through terminalText on their way out.
 */
#include "suite/history/history_text.h"

#include "suite/analysis/estimates.h"
#include "suite/util/line_text.h"
#include "suite/util/number_text.h"
#include "suite/util/table.h"

namespace suite {

std::string stepText(const Trend& trend, const HistoryStep& step) {
  // A step's position indexes the trend's points, not the bench numbers, so the step must come
  // from this same trend. The label goes in as recorded; trendsText passes the finished line
  // through terminalText.
  const auto& point = trend.points[step.at];
  const std::string unit(metricInfo(trend.metric).unit);
  std::string text = "Step at bench ";
  text += std::to_string(point.bench);
  text += ", \"" + point.label + "\" (" + point.date + "): ";
  text += measureText(step.before) + " → " + measureText(step.after) + " " + unit;
  // A level of zero has no relative change, so the percentage is left out; 800 to 1000 gives 1000
  // / 800 - 1 = 0.25.
  if (step.before != 0) {
    text += " (" + signedPercentText(step.after / step.before - 1) + ")";
  }
  return text + ", p " + pValueText(step.pValue);
}

std::string trendsText(const Trends& trends) {
  std::string out = "vantrel history: " + terminalText(trends.history) + ", " +
                    std::to_string(trends.benches) + (trends.benches == 1 ? " bench" : " benches") + " of " +
                    terminalText(trends.machine) + "\n";
  for (const auto& note : trends.notes) {
    out += terminalText(note) + "\n";
  }
  for (const auto& trend : trends.trends) {
    const auto& metric = metricInfo(trend.metric);
    out += '\n';
    out +=
        terminalText(trend.row) + ": " + std::string(metric.label) + " [" + std::string(metric.unit) + "]\n";
    Table table(
        {"Bench", "Label", "Date", "Runs", "Median", confidenceText(kConfidence) + " CI", "Change"},
        {Align::Right, Align::Left, Align::Left, Align::Right, Align::Right, Align::Left, Align::Right});
    for (const auto& point : trend.points) {
      // A dash marks a figure that could not be estimated, while an empty change means there was
      // no median pair to compare.
      table.addRow({std::to_string(point.bench), terminalText(point.label), terminalText(point.date),
                    std::to_string(point.runs), point.median ? measureText(*point.median) : "–",
                    point.interval ? intervalWithConfidence(*point.interval, measureText) : "–",
                    point.change ? signedPercentText(*point.change) : ""});
    }
    out += table.render();
    if (trend.steps.empty()) {
      // A single point has nothing before it, so the absence of a step is not reported.
      out += trend.points.size() > 1 ? "No step.\n" : "";
    }
    for (const auto& step : trend.steps) {
      out += terminalText(stepText(trend, step)) + "\n";
    }
  }
  return out;
}

}  // namespace suite
