#include "suite/export/html_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "suite/analysis/estimates.h"
#include "suite/analysis/ratios.h"
#include "suite/export/svg.h"
#include "suite/run/metrics.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

using svg::colour;
using svg::escaped;
using svg::number;

std::string optionalInterval(const std::optional<Interval>& interval, std::string (*format)(double)) {
  return interval ? intervalText(interval->low, interval->high, format) : "–";
}

std::string cell(const std::string& text, std::string_view attributes = {}) {
  return "<td" + (attributes.empty() ? std::string() : " " + std::string(attributes)) + ">" + escaped(text) +
         "</td>";
}

std::string contextSection(const BenchResult& result, const MachineContext& context) {
  const auto& settings = result.settings;
  std::string out = "<section><h2>Machine and settings</h2><table class=\"facts\">";
  const auto fact = [&](std::string_view name, const std::string& value) {
    out += "<tr><th>" + escaped(name) + "</th><td>" + escaped(value) + "</td></tr>";
  };
  fact("Date", context.date);
  fact("Host", context.hostName);
  fact("CPU", context.cpuModel + " (" + std::to_string(context.logicalCpus) + " logical processors)");
  fact("Governor", context.scalingGovernor.empty() ? "none" : context.scalingGovernor);
  fact("Load average", fixed(context.loadAverage[0], 2) + ", " + fixed(context.loadAverage[1], 2) + ", " +
                           fixed(context.loadAverage[2], 2));
  fact("System", context.operatingSystem + ", " + context.kernel);
  fact("Build", "vantrel " + context.vantrelVersion + ", " + context.compiler + ", " + context.buildType +
                    (context.sanitized ? ", sanitized" : ""));
  fact("LD_PRELOAD", context.ldPreload.empty() ? "none" : context.ldPreload);
  std::string runs = std::to_string(result.rounds) + " measured, " + std::to_string(settings.warmup) +
                     " warm-up per edition; order shuffled with seed " + std::to_string(settings.seed);
  if (settings.targetPrecision) {
    runs += "; target precision ±" + percentText(*settings.targetPrecision) +
            (result.reachedPrecision ? " reached" : " not reached");
  }
  fact("Runs", runs);
  std::string pinned;
  for (const auto cpu : settings.cpus) {
    pinned += (pinned.empty() ? "" : ",") + std::to_string(cpu);
  }
  fact("Pinned to", pinned.empty() ? "not pinned" : pinned);
  out += "</table>";
  for (const auto& warning : context.warnings) {
    out += "<p class=\"warning\">Warning: " + escaped(warning) + "</p>";
  }
  return out + "</section>\n";
}

std::string summarySection(const BenchResult& result) {
  const std::string confidence = confidenceText(result.settings.bootstrap.confidence);
  const std::string wide = "±" + percentText(kWideInterval);
  std::string out =
      "<section><h2>Summary</h2><table><tr><th>Edition</th><th>Metric</th><th>Runs</th><th>Median</th><th>" +
      confidence + " CI</th><th>±</th><th>MAD</th><th>Outliers</th></tr>";
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    for (const auto& metric : metricInfos()) {
      const auto found = estimate(result, e, metric.metric);
      out += "<tr>" +
             cell(result.settings.label(e),
                  "class=\"edition\" style=\"border-left: 6px solid " + colour(e) + "\"") +
             cell(std::string(metric.label) + " [" + std::string(metric.unit) + "]");
      if (!found) {
        out += cell("0") + "<td colspan=\"5\" class=\"none\">no data</td></tr>";
        continue;
      }
      out += cell(std::to_string(found->summary.count), "class=\"n\"") +
             cell(measureText(found->summary.median), "class=\"n\"") +
             cell(optionalInterval(found->interval, measureText)) +
             cell(found->interval ? percentText(found->halfWidthShare()) : "–",
                  found->isWide() ? "class=\"n wide\" title=\"wider than " + wide + "\"" : "class=\"n\"") +
             cell(measureText(found->summary.mad), "class=\"n\"") + cell(describeOutliers(found->outliers)) +
             "</tr>";
    }
  }
  return out + "</table><p class=\"note\">" + confidence +
         " CI: the bootstrap interval of the median; ±: how far it reaches from the median, marked when "
         "beyond " +
         wide + ".</p></section>\n";
}

std::string ratioSection(const BenchResult& result) {
  const auto pairs = ratioPairs(result.settings.rows);
  if (pairs.empty()) {
    return {};
  }
  std::string out =
      "<section><h2>Ratios</h2><table><tr><th>Ratio</th><th>Compares</th><th>Metric</th><th>Median</th><th>" +
      confidenceText(result.settings.bootstrap.confidence) + " CI</th><th>p</th></tr>";
  for (const auto& pair : pairs) {
    for (const auto metric : kComparedMetrics) {
      const auto ratio = ratioEstimate(result, pair, metric);
      out += "<tr>" + cell(ratioLabel(result, pair)) + cell(ratioKindName(pair.kind)) +
             cell(std::string(metricInfo(metric).label));
      if (!ratio) {
        out += "<td colspan=\"3\" class=\"none\">no data</td></tr>";
        continue;
      }
      out += cell(ratioText(ratio->median), "class=\"n\"") +
             cell(optionalInterval(ratio->interval, ratioText)) +
             cell(ratio->pValue ? pValueText(*ratio->pValue) : "–", "class=\"n\"") + "</tr>";
    }
  }
  return out +
         "</table><p class=\"note\">Each the median of the per-round ratios; p from Wilcoxon's "
         "signed-rank test of the paired runs.</p></section>\n";
}

// One strip per edition: every measured run as a point, the median as a bar and its interval as a band.
std::string stripPlot(const BenchResult& result, Metric metric) {
  const auto& editions = result.settings.rows;
  constexpr double kWidth = 540;
  constexpr double kRow = 34;
  constexpr double kLeft = 120;
  constexpr double kRight = 20;
  constexpr double kTop = 24;
  const double height = kTop + kRow * static_cast<double>(editions.size()) + 34;
  double low = INFINITY;
  double high = -INFINITY;
  for (std::size_t e = 0; e < editions.size(); ++e) {
    for (const double v : samples(result, e, metric)) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  std::string svg = "<svg width=\"" + number(kWidth) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " +
                    number(kWidth) + " " + number(height) + "\" role=\"img\">";
  svg += "<text x=\"" + number(kLeft) + "\" y=\"15\" class=\"title\">" + escaped(metricInfo(metric).label) +
         " [" + escaped(metricInfo(metric).unit) + "]</text>";
  if (!std::isfinite(low)) {
    return svg + "<text x=\"" + number(kLeft) + "\" y=\"" + number(kTop + 20) + "\">no data</text></svg>";
  }
  const double pad = std::max((high - low) * 0.05, std::max(std::abs(high) * 0.01, 0.5));
  low -= pad;
  high += pad;
  const double plotWidth = kWidth - kLeft - kRight;
  const auto x = [&](double v) { return kLeft + (v - low) / (high - low) * plotWidth; };
  const double axis = kTop + kRow * static_cast<double>(editions.size());
  svg += "<line x1=\"" + number(kLeft) + "\" y1=\"" + number(axis) + "\" x2=\"" + number(kLeft + plotWidth) +
         "\" y2=\"" + number(axis) + "\" class=\"axis\"/>";
  for (int tick = 0; tick <= 4; ++tick) {
    const double v = low + (high - low) * tick / 4;
    svg += "<text x=\"" + number(x(v)) + "\" y=\"" + number(axis + 16) +
           "\" text-anchor=\"middle\" class=\"tick\">" + measureText(v) + "</text>";
  }
  for (std::size_t e = 0; e < editions.size(); ++e) {
    const double centre = kTop + kRow * (static_cast<double>(e) + 0.5);
    svg += "<text x=\"" + number(kLeft - 8) + "\" y=\"" + number(centre + 4) + "\" text-anchor=\"end\">" +
           escaped(result.settings.label(e)) + "</text>";
    const auto found = estimate(result, e, metric);
    if (!found) {
      svg +=
          "<text x=\"" + number(kLeft) + "\" y=\"" + number(centre + 4) + "\" class=\"none\">no data</text>";
      continue;
    }
    if (found->interval) {
      svg += "<rect x=\"" + number(x(found->interval->low)) + "\" y=\"" + number(centre - 11) +
             "\" width=\"" + number(std::max(1.0, x(found->interval->high) - x(found->interval->low))) +
             "\" height=\"22\" fill=\"" + colour(e) + "\" fill-opacity=\"0.18\"/>";
    }
    svg += "<line x1=\"" + number(x(found->summary.median)) + "\" y1=\"" + number(centre - 13) + "\" x2=\"" +
           number(x(found->summary.median)) + "\" y2=\"" + number(centre + 13) +
           "\" stroke=\"#222\" stroke-width=\"2\"/>";
    const auto values = samples(result, e, metric);
    for (std::size_t i = 0; i < values.size(); ++i) {
      // A fixed jitter, so that equal values stay apart and the page is the same for the same runs.
      const double jitter = (static_cast<double>((i * 7919) % 17) / 16 - 0.5) * 14;
      svg += "<circle cx=\"" + number(x(values[i])) + "\" cy=\"" + number(centre + jitter) +
             "\" r=\"3\" fill=\"" + colour(e) + "\" fill-opacity=\"0.75\"><title>" +
             escaped(result.settings.label(e)) + " run " + std::to_string(i + 1) + ": " +
             measureText(values[i]) + "</title></circle>";
    }
  }
  return svg + "</svg>";
}

// Every measured run in the order it ran, as its share of its edition's median, to show drift.
std::string orderPlot(const BenchResult& result, Metric metric) {
  constexpr double kWidth = 540;
  constexpr double kHeight = 200;
  constexpr double kLeft = 60;
  constexpr double kRight = 20;
  constexpr double kTop = 24;
  constexpr double kBottom = 34;
  struct Point {
    double start;
    double share;
    std::size_t edition;
  };
  std::vector<Point> points;
  double last = 0;
  for (const auto& run : result.runs) {
    last = std::max(last, run.startSeconds);
    if (run.warmup || !run.ok()) {
      continue;
    }
    const auto found = estimate(result, run.edition, metric);
    if (found && found->summary.median != 0) {
      points.push_back({run.startSeconds, value(run, metric) / found->summary.median - 1, run.edition});
    }
  }
  double reach = 0.05;
  for (const auto& point : points) {
    reach = std::max(reach, std::abs(point.share));
  }
  reach *= 1.1;
  std::string svg = "<svg width=\"" + number(kWidth) + "\" height=\"" + number(kHeight) +
                    "\" viewBox=\"0 0 " + number(kWidth) + " " + number(kHeight) + "\" role=\"img\">";
  svg += "<text x=\"" + number(kLeft) + "\" y=\"15\" class=\"title\">" + escaped(metricInfo(metric).label) +
         " against each edition's median, by start</text>";
  const double plotWidth = kWidth - kLeft - kRight;
  const double plotHeight = kHeight - kTop - kBottom;
  const auto x = [&](double t) { return kLeft + (last > 0 ? t / last : 0.5) * plotWidth; };
  const auto y = [&](double share) { return kTop + plotHeight / 2 - share / reach * plotHeight / 2; };
  for (const double share : {-reach / 1.1, 0.0, reach / 1.1}) {
    svg += "<line x1=\"" + number(kLeft) + "\" y1=\"" + number(y(share)) + "\" x2=\"" +
           number(kLeft + plotWidth) + "\" y2=\"" + number(y(share)) + "\" class=\"" +
           (share == 0 ? "axis" : "grid") + "\"/>";
    svg += "<text x=\"" + number(kLeft - 6) + "\" y=\"" + number(y(share) + 4) +
           "\" text-anchor=\"end\" class=\"tick\">" + signedPercentText(share) + "</text>";
  }
  svg += "<text x=\"" + number(kLeft + plotWidth / 2) + "\" y=\"" + number(kHeight - 6) +
         "\" text-anchor=\"middle\" class=\"tick\">seconds since the bench began (0 to " + fixed(last, 0) +
         ")</text>";
  for (const auto& point : points) {
    svg += "<circle cx=\"" + number(x(point.start)) + "\" cy=\"" + number(y(point.share)) +
           "\" r=\"3\" fill=\"" + colour(point.edition) + "\"><title>" +
           escaped(result.settings.label(point.edition)) + " at " + fixed(point.start, 1) +
           " s: " + signedPercentText(point.share) + "</title></circle>";
  }
  return svg + "</svg>";
}

std::string legend(const BenchResult& result) {
  std::string out = "<p class=\"legend\">";
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    out += "<span><span class=\"swatch\" style=\"background: " + colour(e) + "\"></span>" +
           escaped(result.settings.label(e)) + "</span>";
  }
  return out + "</p>";
}

std::string plotsSection(const BenchResult& result) {
  std::string out =
      "<section><h2>Every run</h2><p class=\"note\">Each point one measured run; the bar the "
      "median, the band its " +
      confidenceText(result.settings.bootstrap.confidence) + " interval.</p>" + legend(result) +
      "<div class=\"plots\">";
  for (const auto metric : kComparedMetrics) {
    out += "<figure>" + stripPlot(result, metric) + "</figure>";
  }
  out +=
      "</div><h2>Run order</h2><p class=\"note\">A drifting machine shows as points that rise or fall "
      "from left to right.</p>" +
      legend(result) + "<div class=\"plots\">";
  for (const auto metric : kComparedMetrics) {
    out += "<figure>" + orderPlot(result, metric) + "</figure>";
  }
  return out + "</div></section>\n";
}

std::string changesSection(const Comparison& comparison) {
  std::string out = "<section><h2>Changes against the baseline</h2>";
  for (const auto& warning : comparison.contextWarnings) {
    out += "<p class=\"warning\">Warning: " + escaped(warning) + "</p>";
  }
  out +=
      "<table><tr><th>Edition</th><th>Metric</th><th>Old</th><th>New</th><th>Change</th><th>95% CI</th>"
      "<th>p</th><th>Verdict</th></tr>";
  for (const auto& change : comparison.changes) {
    const auto& metric = metricInfo(change.metric);
    const auto optional = [](const std::optional<double>& v, std::string (*format)(double)) {
      return v ? format(*v) : std::string("–");
    };
    const auto verdict = verdictText(change.verdict);
    std::string verdictClass = verdict;
    std::replace(verdictClass.begin(), verdictClass.end(), ' ', '-');
    out += "<tr>" + cell(change.command) +
           cell(std::string(metric.label) + " [" + std::string(metric.unit) + "]") +
           cell(optional(change.before, measureText), "class=\"n\"") +
           cell(optional(change.after, measureText), "class=\"n\"") +
           cell(optional(change.change, signedPercentText), "class=\"n\"") +
           cell(optionalInterval(change.interval, signedPercentText)) +
           cell(optional(change.pValue, pValueText), "class=\"n\"") +
           cell(verdict, "class=\"verdict " + verdictClass + "\"") + "</tr>";
  }
  for (const auto& command : comparison.onlyBefore) {
    out += "<tr>" + cell(command) + "<td colspan=\"7\" class=\"none\">only in the baseline</td></tr>";
  }
  for (const auto& command : comparison.onlyAfter) {
    out += "<tr>" + cell(command) + "<td colspan=\"7\" class=\"none\">not in the baseline</td></tr>";
  }
  return out + "</table></section>\n";
}

std::string failuresSection(const BenchResult& result) {
  std::string items;
  for (const auto& run : result.runs) {
    if (!run.ok()) {
      items += "<li>" + escaped(runName(result.settings, run)) + ": " + escaped(*run.error) + "</li>";
    }
  }
  return items.empty() ? std::string() : "<section><h2>Failed runs</h2><ul>" + items + "</ul></section>\n";
}

constexpr std::string_view kStyle = R"(
body { font-family: "DejaVu Sans", Verdana, sans-serif; font-size: 14px; color: #222; margin: 24px 32px; max-width: 1180px; }
h1 { font-size: 22px; margin-bottom: 4px; }
h2 { font-size: 17px; margin-top: 28px; border-bottom: 1px solid #ccc; padding-bottom: 4px; }
table { border-collapse: collapse; }
th, td { padding: 3px 10px; text-align: left; border-bottom: 1px solid #eee; }
th { background: #f4f4f4; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
td.wide { color: #b00020; font-weight: bold; }
td.none { color: #888; font-style: italic; }
table.facts th { width: 130px; }
.warning { background: #fff4e5; border-left: 4px solid #e69f00; padding: 6px 10px; }
.note { color: #555; font-size: 12px; }
.legend > span { margin-right: 18px; }
.swatch { display: inline-block; width: 12px; height: 12px; margin-right: 5px; vertical-align: -1px; }
.legend > span { margin-right: 18px; }
.swatch { display: inline-block; width: 12px; height: 12px; margin-right: 5px; vertical-align: -1px; }
.plots { display: flex; flex-wrap: wrap; gap: 8px 24px; }
figure { margin: 0; }
svg { font-family: "DejaVu Sans", Verdana, sans-serif; font-size: 12px; }
svg .title { font-weight: bold; }
svg .tick { fill: #555; font-size: 11px; }
svg .none { fill: #888; font-style: italic; }
svg .axis { stroke: #333; }
svg .grid { stroke: #ddd; }
.verdict.improved { color: #00734d; font-weight: bold; }
.verdict.regressed { color: #b00020; font-weight: bold; }
.verdict.no-change, .verdict.no-data { color: #666; }
)";

}  // namespace

std::string htmlReport(const BenchResult& result, const MachineContext& context,
                       const std::optional<Comparison>& comparison) {
  std::string editions;
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    editions += (e == 0 ? "" : ", ") + result.settings.label(e);
  }
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>vantrel bench: " +
      escaped(editions) + "</title><style>" + std::string(kStyle) + "</style></head><body>\n";
  out += "<h1>vantrel bench: " + escaped(editions) + "</h1><p class=\"note\">" + escaped(context.date) +
         " on " + escaped(context.hostName) + "</p>\n";
  out += contextSection(result, context);
  out += summarySection(result);
  out += ratioSection(result);
  if (comparison) {
    out += changesSection(*comparison);
  }
  out += plotsSection(result);
  out += failuresSection(result);
  return out + "</body></html>\n";
}

}  // namespace suite
