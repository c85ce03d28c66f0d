/*
 * Renders a bench as one HTML page with its style sheet and SVG plots written inline. htmlReport
 * joins the sections in reading order; each section function takes the result, the context or the
 * comparison and returns its piece of markup as a string, empty for some when there is nothing to
 * show. An edition is known by its index in settings.rows, and that index picks its colour in the
 * legend, the summary and the plots alike. Texts from the bench are escaped where they are put
 * into the markup. Missing figures show as a dash or as "no data", so that table rows keep their
 * width.
 */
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
using svg::ratioColour;

// The format is passed in, so times and ratios share this one function: measureText for the
// former, ratioText for the latter.
std::string optionalInterval(const std::optional<Interval>& interval, std::string (*format)(double)) {
  return interval ? intervalWithConfidence(*interval, format) : "–";
}

// The text is escaped here, so callers pass it raw. The attributes are written as they stand and
// must already be valid markup, quotes included.
std::string cell(const std::string& text, std::string_view attributes = {}) {
  return "<td" + (attributes.empty() ? std::string() : " " + std::string(attributes)) + ">" + escaped(text) +
         "</td>";
}

std::string contextSection(const BenchResult& result, const MachineContext& context) {
  const auto& settings = result.settings;
  std::string out = "<section><h2>Machine and settings</h2><table class=\"facts\">";
  // Escapes both name and value, so the calls below hand over plain text.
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
  // Whether the precision was reached is told only where a target was set; otherwise the line ends
  // at the seed.
  if (settings.targetPrecision) {
    runs += "; target precision ±" + percentText(*settings.targetPrecision) +
            (result.reachedPrecision ? " reached" : " not reached");
  }
  fact("Runs", runs);
  // Joined by commas: processors 0, 2 and 3 give "0,2,3", and an empty list stays empty, which is
  // shown as "not pinned".
  std::string pinned;
  for (const auto cpu : settings.cpus) {
    pinned += (pinned.empty() ? "" : ",") + std::to_string(cpu);
  }
  fact("Pinned to", pinned.empty() ? "not pinned" : pinned);
  return out + "</table></section>\n";
}

// Without warnings the result is wholly empty, with no stray line break in the page.
std::string warningsBlock(const MachineContext& context) {
  std::string out;
  for (const auto& warning : context.warnings) {
    out += "<p class=\"warning\">Warning: " + escaped(warning) + "</p>";
  }
  return out.empty() ? out : out + "\n";
}

std::string summarySection(const BenchResult& result) {
  const std::string confidence = confidenceText(kConfidence);
  const std::string wide = "±" + percentText(kWideInterval);
  std::string out =
      "<section><h2>Summary</h2><table><tr><th>Edition</th><th>Metric</th><th>Runs</th><th>Median</th><th>" +
      confidence + " CI</th><th>±</th><th>MAD</th><th>Outliers</th></tr>";
  // One row per edition and metric, in the order of metricInfos(), which unlike kComparedMetrics
  // also has the peak memory.
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    for (const auto& metric : metricInfos()) {
      const auto found = estimate(result, e, metric.metric);
      out += "<tr>" +
             cell(result.settings.label(e),
                  "class=\"edition\" style=\"border-left: 6px solid " + colour(e) + "\"") +
             cell(std::string(metric.label) + " [" + std::string(metric.unit) + "]");
      if (!found) {
        // The label, the metric and the 0 fill three of the eight columns, and the colspan covers
        // the other five. A new column in the header needs both this number and the full row below
        // changed.
        out += cell("0") + "<td colspan=\"5\" class=\"none\">no data</td></tr>";
        continue;
      }
      // The share and its "wide" mark describe the interval; where too few runs allow none, both
      // cells show a dash while the median and the MAD still stand.
      out += cell(std::to_string(found->summary.count), "class=\"n\"") +
             cell(measureText(found->summary.median), "class=\"n\"") +
             cell(optionalInterval(found->interval, measureText)) +
             cell(found->interval ? percentText(found->halfWidthShare()) : "–",
                  found->isWide() ? "class=\"n wide\" title=\"wider than " + wide + "\"" : "class=\"n\"") +
             cell(measureText(found->summary.mad), "class=\"n\"") + cell(describeOutliers(found->outliers)) +
             "</tr>";
    }
  }
  // The confidence, the least number of runs and the limit for a wide interval are put in from the
  // constants that the table used, so the note cannot drift from the figures.
  return out + "</table><p class=\"note\">" + confidence +
         " CI: the order-statistic interval of the median, with the confidence after it where fewer than " +
         std::to_string(fewestRunsFor(kConfidence)) + " runs allow no " + confidence +
         " one; ±: how far it reaches from the median, marked when beyond " + wide + ".</p></section>\n";
}

std::string ratioSection(const BenchResult& result) {
  // Which editions are set against each other follows from the rows alone. Without a pair the
  // section is dropped, heading included.
  const auto pairs = ratioPairs(result.settings.rows);
  if (pairs.empty()) {
    return {};
  }
  std::string out =
      "<section><h2>Ratios</h2><table><tr><th>Ratio</th><th>Compares</th><th>Metric</th><th>Median</th><th>" +
      confidenceText(kConfidence) + " CI</th><th>p</th></tr>";
  for (const auto& pair : pairs) {
    for (const auto metric : kComparedMetrics) {
      const auto ratio = ratioEstimate(result, pair, metric);
      out += "<tr>" + cell(ratioLabel(result, pair)) + cell(ratioKindName(pair.kind)) +
             cell(std::string(metricInfo(metric).label));
      if (!ratio) {
        // Three cells are written before the ratio is looked at, so the colspan of 3 completes the
        // six columns.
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
  // Each edition takes a strip of kRow below the title, and the last 34 units of the height hold
  // the tick labels. Three editions give 24 + 102 + 34 = 160.
  const auto& editions = result.settings.rows;
  constexpr double kWidth = 540;
  constexpr double kRow = 34;
  constexpr double kLeft = 120;
  constexpr double kRight = 20;
  constexpr double kTop = 24;
  const double height = kTop + kRow * static_cast<double>(editions.size()) + 34;
  // Starting from the infinities, the first sample sets both ends. If there is none, `low` stays
  // infinite, which is the sign for "no data" further down.
  double low = INFINITY;
  double high = -INFINITY;
  for (std::size_t e = 0; e < editions.size(); ++e) {
    for (const double v : samples(result, e, metric)) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  std::string svg = svg::inlineBegin(kWidth, height);
  svg += "<text x=\"" + number(kLeft) + "\" y=\"15\" class=\"title\">" + escaped(metricInfo(metric).label) +
         " [" + escaped(metricInfo(metric).unit) + "]</text>";
  // Must come before the padding and the axis, whose arithmetic would turn infinite ends into NaN
  // coordinates.
  if (!std::isfinite(low)) {
    return svg + "<text x=\"" + number(kLeft) + "\" y=\"" + number(kTop + 20) + "\">no data</text></svg>";
  }
  // Widens the axis by 5% of the range on either side, but by no less than 1% of the largest value
  // or 0.5. Values from 100 to 140 get a pad of 2 and an axis from 98 to 142. When all are 100 the
  // pad is 1, which keeps high - low above zero for the division in x().
  const double pad = std::max((high - low) * 0.05, std::max(std::abs(high) * 0.01, 0.5));
  low -= pad;
  high += pad;
  const double plotWidth = kWidth - kLeft - kRight;
  const auto x = [&](double v) { return kLeft + (v - low) / (high - low) * plotWidth; };
  const double axis = kTop + kRow * static_cast<double>(editions.size());
  svg += "<line x1=\"" + number(kLeft) + "\" y1=\"" + number(axis) + "\" x2=\"" + number(kLeft + plotWidth) +
         "\" y2=\"" + number(axis) + "\" class=\"axis\"/>";
  const auto ticks = svg::niceTicks(low, high, 4);
  // The distance between ticks is passed along with each label; with a single tick there is none
  // to measure, and 1 stands in.
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
  for (const double tick : ticks) {
    svg += "<line x1=\"" + number(x(tick)) + "\" y1=\"" + number(kTop) + "\" x2=\"" + number(x(tick)) +
           "\" y2=\"" + number(axis) + "\" class=\"grid\"/>";
    svg += "<text x=\"" + number(x(tick)) + "\" y=\"" + number(axis + 16) +
           "\" text-anchor=\"middle\" class=\"tick\">" + svg::tickLabel(tick, step) + "</text>";
  }
  for (std::size_t e = 0; e < editions.size(); ++e) {
    // The middle of the strip: with kTop at 24 the first edition lies at 41, the second at 75.
    const double centre = kTop + kRow * (static_cast<double>(e) + 0.5);
    svg += "<text x=\"" + number(kLeft - 8) + "\" y=\"" + number(centre + 4) + "\" text-anchor=\"end\">" +
           escaped(result.settings.label(e)) + "</text>";
    const auto found = estimate(result, e, metric);
    if (!found) {
      svg +=
          "<text x=\"" + number(kLeft) + "\" y=\"" + number(centre + 4) + "\" class=\"none\">no data</text>";
      continue;
    }
    // Painted first, since SVG draws later elements on top: band, then median, then points. The
    // width is kept to at least 1, so that an interval whose ends are equal can still be seen.
    if (found->interval) {
      svg += "<rect x=\"" + number(x(found->interval->low)) + "\" y=\"" + number(centre - 11) +
             "\" width=\"" + number(std::max(1.0, x(found->interval->high) - x(found->interval->low))) +
             "\" height=\"22\" fill=\"" + colour(e) + "\" fill-opacity=\"0.18\"/>";
    }
    svg += "<line x1=\"" + number(x(found->summary.median)) + "\" y1=\"" + number(centre - 13) + "\" x2=\"" +
           number(x(found->summary.median)) + "\" y2=\"" + number(centre + 13) +
           "\" stroke=\"#222\" stroke-width=\"2\"/>";
    const auto values = samples(result, e, metric);
    // i * 7919 % 17 runs from 0 to 16, so the jitter lies between -7 and 7: run 0 sits at -7, run
    // 1 at 5.25, run 2 at 2.625. As 17 is a prime that does not divide 7919, any 17 runs in a row
    // get different heights. With their radius of 3 the points stay inside the band, which reaches
    // 11 either way.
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
  // `share` is the distance from the edition's median as a fraction: 0.05 for a run 5% slower,
  // -0.05 for one 5% faster.
  struct Point {
    double start;
    double share;
    std::size_t edition;
  };
  std::vector<Point> points;
  double last = 0;
  for (const auto& run : result.runs) {
    // Taken before the skip below, so the time axis also spans the warm-ups and the failed runs,
    // though they get no point.
    last = std::max(last, run.startSeconds);
    if (run.warmup || !run.ok()) {
      continue;
    }
    const auto found = estimate(result, run.edition, metric);
    // A median of 0 has no shares; leaving the run out avoids dividing by it.
    if (found && found->summary.median != 0) {
      points.push_back({run.startSeconds, value(run, metric) / found->summary.median - 1, run.edition});
    }
  }
  // The axis reaches equally far up and down, and at least 5% before the extra tenth. Runs that
  // differ by 1% therefore stay close to the middle and do not look like drift. A largest share of
  // 0.2 gives a reach of 0.22.
  double reach = 0.05;
  for (const auto& point : points) {
    reach = std::max(reach, std::abs(point.share));
  }
  reach *= 1.1;
  std::string svg = svg::inlineBegin(kWidth, kHeight);
  svg += "<text x=\"" + number(kLeft) + "\" y=\"15\" class=\"title\">" + escaped(metricInfo(metric).label) +
         " against each edition's median, by start</text>";
  const double plotWidth = kWidth - kLeft - kRight;
  const double plotHeight = kHeight - kTop - kBottom;
  // When no run started later than 0 there is nothing to scale by, and the points go to the
  // middle.
  const auto x = [&](double t) { return kLeft + (last > 0 ? t / last : 0.5) * plotWidth; };
  // SVG's y grows downwards, hence the minus. The plot is 142 high from 24, so a share of 0 lies
  // at 95, +reach at 24 and -reach at 166.
  const auto y = [&](double share) { return kTop + plotHeight / 2 - share / reach * plotHeight / 2; };
  // Ticks in whole percent steps of 1, 2 or 5 times a power of ten.
  const auto ticks = svg::niceTicks(-reach * 100, reach * 100, 4);
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
  for (const double percent : ticks) {
    const double share = percent / 100;
    // Ticks are computed in floating point, so the one at zero may be a hair off. Within half a
    // step it counts as zero: it gets the axis line, a label of plain 0 and no plus sign.
    const bool zero = std::abs(percent) < step / 2;
    svg += "<line x1=\"" + number(kLeft) + "\" y1=\"" + number(y(share)) + "\" x2=\"" +
           number(kLeft + plotWidth) + "\" y2=\"" + number(y(share)) + "\" class=\"" +
           (zero ? "axis" : "grid") + "\"/>";
    svg += "<text x=\"" + number(kLeft - 6) + "\" y=\"" + number(y(share) + 4) +
           "\" text-anchor=\"end\" class=\"tick\">" + (percent > step / 2 ? "+" : "") +
           svg::tickLabel(zero ? 0.0 : percent, step) + "%</text>";
  }
  svg += "<text x=\"" + number(kLeft + plotWidth / 2) + "\" y=\"" + number(kHeight - 6) +
         "\" text-anchor=\"middle\" class=\"tick\">seconds since the bench began (0 to " + fixed(last, 0) +
         ")</text>";
  // Points of all editions lie in one plot, each measured against its own median, so a drift of
  // the machine shows in them together even when the editions differ in speed.
  for (const auto& point : points) {
    svg += "<circle cx=\"" + number(x(point.start)) + "\" cy=\"" + number(y(point.share)) +
           "\" r=\"3\" fill=\"" + colour(point.edition) + "\"><title>" +
           escaped(result.settings.label(point.edition)) + " at " + fixed(point.start, 1) +
           " s: " + signedPercentText(point.share) + "</title></circle>";
  }
  return svg + "</svg>";
}

// Uses colour(e) with the same index as the plots. The order of the rows must not be changed
// between the two.
std::string legend(const BenchResult& result) {
  std::string out = "<p class=\"legend\">";
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    out += "<span><span class=\"swatch\" style=\"background: " + colour(e) + "\"></span>" +
           escaped(result.settings.label(e)) + "</span>";
  }
  return out + "</p>";
}

// Per compared metric a group of bars, one per edition at its median, each with its interval as a whisker.
std::string phaseChart(const BenchResult& result) {
  const auto& editions = result.settings.rows;
  constexpr double kWidth = 1040;
  constexpr double kHeight = 330;
  constexpr double kLeft = 64;
  constexpr double kRight = 12;
  constexpr double kTop = 30;
  constexpr double kBottom = 40;
  // At least 1, because the bar width is divided by it.
  const std::size_t editionCount = std::max<std::size_t>(editions.size(), 1);
  // Indexed by edition and then by the metric's position in kComparedMetrics. A missing estimate
  // is stored too, so that estimates[e][m] below stays in step with the labels.
  std::vector<std::vector<std::optional<Estimate>>> estimates(editions.size());
  double highest = 0;
  for (std::size_t e = 0; e < editions.size(); ++e) {
    for (const auto metric : kComparedMetrics) {
      auto& found = estimates[e].emplace_back(estimate(result, e, metric));
      if (found) {
        // Takes in the interval's upper end, so that the whiskers fit under the top as well as the
        // bars.
        highest = std::max({highest, found->summary.median, found->interval ? found->interval->high : 0.0});
      }
    }
  }
  const double plotWidth = kWidth - kLeft - kRight;
  const double plotHeight = kHeight - kTop - kBottom;
  const double baseline = kTop + plotHeight;
  // Without any data the range is 0 to 1, which keeps `top` above zero for the division in y().
  // With a highest value of 100, a last tick of 100 falls short of the 104 asked for below, so at
  // a step of 20 the axis would end at 120.
  const auto ticks = svg::niceTicks(0, highest > 0 ? highest * 1.08 : 1, 6);
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
  // The axis ends at the first tick above every bar and whisker.
  const double top = ticks.back() >= highest * 1.04 ? ticks.back() : ticks.back() + step;
  const auto y = [&](double v) { return baseline - v / top * plotHeight; };
  std::string out = svg::inlineBegin(kWidth, kHeight);
  out +=
      svg::text(kLeft, 16, "Median of each phase [ms] with its " + confidenceText(kConfidence) + " interval",
                "class=\"title\"");
  // The half step of slack keeps the topmost line, which the rounding of repeated additions could
  // otherwise push just past `top`. The first tick is exactly 0, so the plain comparison finds the
  // axis.
  for (double tick = 0; tick <= top + step / 2; tick += step) {
    out += svg::line(kLeft, y(tick), kLeft + plotWidth, y(tick),
                     tick == 0 ? "class=\"axis\"" : "class=\"grid\"");
    out +=
        svg::text(kLeft - 6, y(tick) + 4, svg::tickLabel(tick, step), "text-anchor=\"end\" class=\"tick\"");
  }
  // The metrics share the width equally. The bars fill 80% of a group with a tenth left free on
  // either side; two editions thus get bars of 40% of the group each.
  const double groupWidth = plotWidth / std::size(kComparedMetrics);
  const double barWidth = groupWidth * 0.8 / static_cast<double>(editionCount);
  for (std::size_t m = 0; m < std::size(kComparedMetrics); ++m) {
    const double groupLeft = kLeft + static_cast<double>(m) * groupWidth + groupWidth * 0.1;
    out += svg::text(kLeft + (static_cast<double>(m) + 0.5) * groupWidth, baseline + 20,
                     metricInfo(kComparedMetrics[m]).label, "text-anchor=\"middle\"");
    for (std::size_t e = 0; e < editions.size(); ++e) {
      const double x = groupLeft + static_cast<double>(e) * barWidth;
      const double centre = x + barWidth / 2;
      const auto& found = estimates[e][m];
      // The edition keeps its place, so the other bars of the group do not shift and each edition
      // is found at the same spot in each group.
      if (!found) {
        out += svg::text(centre, baseline - 6, "–", "text-anchor=\"middle\" class=\"none\"");
        continue;
      }
      const double median = found->summary.median;
      std::string title = result.settings.label(e) + " " +
                          std::string(metricInfo(kComparedMetrics[m]).label) + ": " + measureText(median) +
                          " ms";
      if (found->interval) {
        title += " " + intervalWithConfidence(*found->interval, measureText);
      }
      // An SVG rectangle starts at its top left corner, so y is the median's height and the
      // rectangle runs down to the baseline. One unit is left free on each side of the bar, unless
      // it is so narrow that it is held at a width of 1.
      out += "<rect x=\"" + number(x + 1) + "\" y=\"" + number(y(median)) + "\" width=\"" +
             number(std::max(barWidth - 2, 1.0)) + "\" height=\"" + number(baseline - y(median)) +
             "\" fill=\"" + colour(e) + "\"><title>" + escaped(title) + "</title></rect>";
      if (found->interval) {
        // The end strokes reach a quarter of the bar's width to each side, at most 7, so that they
        // do not grow clumsy when there are few editions. The whisker comes after the bar and is
        // thus drawn over it.
        const double cap = std::min(barWidth / 4, 7.0);
        const char* whisker = "class=\"whisker\"";
        out += svg::line(centre, y(found->interval->low), centre, y(found->interval->high), whisker);
        out +=
            svg::line(centre - cap, y(found->interval->low), centre + cap, y(found->interval->low), whisker);
        out += svg::line(centre - cap, y(found->interval->high), centre + cap, y(found->interval->high),
                         whisker);
      }
    }
  }
  return out + "</svg>";
}

// Every ratio with its interval as a row, on a logarithmic axis around 1: half as fast lies as far from it
// as twice as fast. Each pair in a colour of its own, apart from the editions'.
std::string forestPlot(const BenchResult& result, const std::vector<RatioPair>& pairs) {
  // Three kinds of row: a heading has neither metric nor ratio, a metric without data has no
  // ratio, and the others have both.
  struct Row {
    std::size_t pair;
    std::optional<Metric> metric;  // none: the pair's heading
    std::optional<RatioEstimate> ratio;
  };
  std::vector<Row> rows;
  // Starting at 1 keeps the line of equal speed on the axis, even when all ratios lie on one side
  // of it.
  double low = 1;
  double high = 1;
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    rows.push_back({p, std::nullopt, std::nullopt});
    for (const auto metric : kComparedMetrics) {
      auto ratio = ratioEstimate(result, pairs[p], metric);
      if (ratio) {
        // Without an interval the median serves as both of its ends and widens nothing.
        const auto interval = ratio->interval.value_or(Interval{ratio->median, ratio->median});
        low = std::min({low, ratio->median, interval.low});
        high = std::max({high, ratio->median, interval.high});
      }
      // The ratio is moved only now, after its figures were used for the range.
      rows.push_back({p, metric, std::move(ratio)});
    }
  }
  // The logarithm of zero is infinite; this floor keeps the axis finite when a ratio or the lower
  // end of its interval is 0.
  low = std::max(low, 1e-3);
  // The margin is added in logarithms, so it is the same width on both sides. Ratios from 0.5 to 2
  // span 1.386, giving 0.111, and the ends asked for are about 0.45 and 2.23. If all are exactly 1
  // the span is 0, and the least margin of 0.03 keeps the axis from having no width.
  const double margin = std::max(std::log(high / low) * 0.08, 0.03);
  const auto axis = svg::logAxis(low / std::exp(margin), high * std::exp(margin));
  // From here on the range is the one logAxis settled on; x() below reads these two and must match
  // the ticks that came with it.
  low = axis.low;
  high = axis.high;
  constexpr double kWidth = 1040;
  constexpr double kLabels = 140;   // the metric names, under their pair's heading
  constexpr double kFigures = 230;  // the ratio, its interval and p
  constexpr double kRow = 20;
  constexpr double kTop = 40;
  const double plotLeft = kLabels;
  const double plotWidth = kWidth - kLabels - kFigures;
  const double plotBottom = kTop + kRow * static_cast<double>(rows.size());
  const double height = plotBottom + 36;
  // On an axis from 0.5 to 2 the ratio 1 lies exactly halfway, as log(2) / log(4) is 0.5. Values
  // under the axis, such as a low end of 0, are held at its left edge.
  const auto x = [&](double v) {
    return plotLeft + std::log(std::max(v, low) / low) / std::log(high / low) * plotWidth;
  };
  std::string out = svg::inlineBegin(kWidth, height);
  out += svg::text(8, 16,
                   "Ratios: median of the per-round ratios with its " + confidenceText(kConfidence) +
                       " interval (logarithmic axis)",
                   "class=\"title\"");
  out += svg::text(kWidth - kFigures + 12, kTop - 8, "ratio [" + confidenceText(kConfidence) + " CI]",
                   "class=\"tick\"");
  out += svg::text(kWidth - 8, kTop - 8, "p", "text-anchor=\"end\" class=\"tick\"");
  const auto& ticks = axis.ticks;
  for (const double tick : ticks) {
    out += svg::line(x(tick), kTop - 4, x(tick), plotBottom, tick == 1 ? "class=\"one\"" : "class=\"grid\"");
    out += svg::text(x(tick), plotBottom + 16, svg::logTickLabel(tick, ticks),
                     "text-anchor=\"middle\" class=\"tick\"");
  }
  // Draws the line at 1 if no tick fell there. Both places compare exactly with 1, so it is drawn
  // once in either case.
  if (std::ranges::find(ticks, 1.0) == ticks.end()) {
    out += svg::line(x(1), kTop - 4, x(1), plotBottom, "class=\"one\"");
  }
  out += svg::text(plotLeft + plotWidth / 2, plotBottom + 32,
                   "ratio: below 1 the first of the pair is faster", "text-anchor=\"middle\" class=\"tick\"");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    const double centre = kTop + kRow * (static_cast<double>(r) + 0.5);
    const std::string name = ratioLabel(result, pairs[row.pair]);
    // The heading takes a row of its own with a rule above it, except for the first, which follows
    // the title. It carries the pair's colour, which the marks below repeat.
    if (!row.metric) {
      if (r > 0) {
        out += svg::line(8, centre - kRow / 2, kWidth - 8, centre - kRow / 2, "class=\"grid\"");
      }
      out += svg::text(8, centre + 4, name + " (" + ratioKindName(pairs[row.pair].kind) + ")",
                       "class=\"pair\" fill=\"" + ratioColour(row.pair) + "\"");
      continue;
    }
    const auto& metric = metricInfo(*row.metric);
    out += svg::text(plotLeft - 8, centre + 4, metric.label, "text-anchor=\"end\"");
    if (!row.ratio) {
      out += svg::text(plotLeft + 4, centre + 4, "no data", "class=\"none\"");
      continue;
    }
    const auto& ratio = *row.ratio;
    const std::string stroke = "stroke=\"" + ratioColour(row.pair) + "\" stroke-width=\"2\"";
    std::string figures = ratioText(ratio.median);
    // Without an interval there is no line, and the figures hold the median alone.
    if (ratio.interval) {
      out += svg::line(x(ratio.interval->low), centre, x(ratio.interval->high), centre, stroke);
      figures += " " + intervalWithConfidence(*ratio.interval, ratioText);
    }
    // Drawn after the interval's line so that the dot lies on top of it.
    out += "<circle cx=\"" + number(x(ratio.median)) + "\" cy=\"" + number(centre) + "\" r=\"4.5\" fill=\"" +
           ratioColour(row.pair) + "\"><title>" +
           escaped(name + " " + std::string(metric.label) + ": " + figures) + "</title></circle>";
    out += svg::text(kWidth - kFigures + 12, centre + 4, figures, "class=\"figure\"");
    out += svg::text(kWidth - 8, centre + 4, ratio.pValue ? pValueText(*ratio.pValue) : "–",
                     "text-anchor=\"end\" class=\"figure\"");
  }
  return out + "</svg>";
}

std::string picturesSection(const BenchResult& result) {
  std::string out =
      "<section class=\"pictures\">" + legend(result) + "<figure>" + phaseChart(result) + "</figure>";
  // The chart of ratios is left out when there is nothing to pair, which is also when ratioSection
  // returns nothing.
  const auto pairs = ratioPairs(result.settings.rows);
  if (!pairs.empty()) {
    out += "<figure>" + forestPlot(result, pairs) + "</figure>";
  }
  return out + "</section>\n";
}

std::string plotsSection(const BenchResult& result) {
  std::string out =
      "<section><h2>Every run</h2><p class=\"note\">Each point one measured run; the bar the "
      "median, the band its " +
      confidenceText(kConfidence) + " interval.</p>" + legend(result) + "<div class=\"plots\">";
  for (const auto metric : kComparedMetrics) {
    out += "<figure>" + stripPlot(result, metric) + "</figure>";
  }
  out +=
      "</div><h2>Run order</h2><p class=\"note\">A drifting machine shows as points that rise or fall "
      "from left to right.</p>" +
      legend(result) + "<div class=\"plots\">";
  // The second round over the same metrics: the strips above show how the runs spread, these plots
  // when they ran. The legend is repeated because the two groups can lie a page apart.
  for (const auto metric : kComparedMetrics) {
    out += "<figure>" + orderPlot(result, metric) + "</figure>";
  }
  return out + "</div></section>\n";
}

std::string changesSection(const Comparison& comparison) {
  const auto& settings = comparison.settings;
  std::string out = "<section><h2>Changes against the baseline</h2><p class=\"note\">Baseline: " +
                    escaped(comparison.beforeName) +
                    (comparison.beforeDate.empty() ? "" : ", benched " + escaped(comparison.beforeDate)) +
                    ". A change counts when its p-value is below " + shortNumber(settings.significance) +
                    " and its whole interval lies beyond " + escaped(thresholdText(settings.noiseThreshold)) +
                    ".</p>";
  // These warnings come from comparing the two benches' contexts; the machine's own are shown by
  // warningsBlock at the top of the page.
  for (const auto& warning : comparison.contextWarnings) {
    out += "<p class=\"warning\">Warning: " + escaped(warning) + "</p>";
  }
  out +=
      "<table><tr><th>Edition</th><th>Metric</th><th>Old</th><th>New</th><th>Change</th><th>95% CI</th>"
      "<th>p</th><th>Verdict</th></tr>";
  for (const auto& change : comparison.changes) {
    // Turns a missing figure into a dash, with the format chosen per column, so times and
    // percentages can share it.
    const auto optional = [](const std::optional<double>& v, std::string (*format)(double)) {
      return v ? format(*v) : std::string("–");
    };
    const auto verdict = verdictText(change.verdict);
    // A class name cannot hold a space: "no change" becomes "no-change", which kStyle colours. The
    // cell's text keeps the space.
    std::string verdictClass = verdict;
    std::replace(verdictClass.begin(), verdictClass.end(), ' ', '-');
    out += "<tr>" + cell(change.rowName()) + cell(figureLabel(*change.figure)) +
           cell(optional(change.before, measureText), "class=\"n\"") +
           cell(optional(change.after, measureText), "class=\"n\"") +
           cell(optional(change.change, signedPercentText), "class=\"n\"") +
           cell(change.interval ? changeIntervalText(*change.interval, settings.noiseThreshold) : "–") +
           cell(change.pValue ? pValueBeside(*change.pValue, settings.significance) : "–", "class=\"n\"") +
           cell(verdict, "class=\"verdict " + verdictClass + "\"") + "</tr>";
  }
  // Rows found in one of the two benches only have nothing to compare. They are listed after the
  // changes, their note spanning the seven columns beside the name.
  for (const auto& command : comparison.onlyBefore) {
    out += "<tr>" + cell(command) + "<td colspan=\"7\" class=\"none\">only in the baseline</td></tr>";
  }
  for (const auto& command : comparison.onlyAfter) {
    out += "<tr>" + cell(command) + "<td colspan=\"7\" class=\"none\">not in the baseline</td></tr>";
  }
  return out + "</table></section>\n";
}

// Warm-ups are not filtered out here, so a failed one is listed too. Each run that is not ok must
// carry an error, since it is read without a check.
std::string failuresSection(const BenchResult& result) {
  std::string items;
  for (const auto& run : result.runs) {
    if (!run.ok()) {
      items += "<li>" + escaped(runName(result.settings, run)) + ": " + escaped(*run.error) + "</li>";
    }
  }
  return items.empty() ? std::string() : "<section><h2>Failed runs</h2><ul>" + items + "</ul></section>\n";
}

// The plots are part of the page, so the "svg" rules here style them too: a class name used in the
// markup above and its rule here have to be changed together. The verdict classes are formed in
// changesSection from the verdict's text.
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
.pictures figure { margin: 8px 0 18px; }
.plots { display: flex; flex-wrap: wrap; gap: 8px 24px; }
figure { margin: 0; }
svg { font-family: "DejaVu Sans", Verdana, sans-serif; font-size: 12px; }
svg .title { font-weight: bold; }
svg .tick { fill: #555; font-size: 11px; }
svg .none { fill: #888; font-style: italic; }
svg .axis { stroke: #333; }
svg .grid { stroke: #ddd; }
svg .one { stroke: #333; stroke-dasharray: 4 3; }
svg .whisker { stroke: #222; stroke-width: 1.5; }
svg .pair { font-weight: bold; }
svg .figure { font-variant-numeric: tabular-nums; }
.verdict.improved { color: #00734d; font-weight: bold; }
.verdict.regressed { color: #b00020; font-weight: bold; }
.verdict.no-change, .verdict.no-data { color: #666; }
)";

}  // namespace

// The edition names are joined unescaped and escaped once at each use, in the title and in the
// heading; escaping them in the loop as well would show the entities as text.
std::string htmlReport(const BenchResult& result, const MachineContext& context,
                       const std::optional<Comparison>& comparison) {
  std::string editions;
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    editions += (e == 0 ? "" : ", ") + result.settings.label(e);
  }
  // The style sheet goes in as it is; escaping it would break selectors such as ".legend > span".
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>vantrel bench: " +
      escaped(editions) + "</title><style>" + std::string(kStyle) + "</style></head><body>\n";
  out += "<h1>vantrel bench: " + escaped(editions) + "</h1><p class=\"note\">" + escaped(context.date) +
         " on " + escaped(context.hostName) + "</p>\n";
  out += warningsBlock(context);
  out += picturesSection(result);
  out += summarySection(result);
  out += ratioSection(result);
  // Without a baseline the section of changes is missing altogether, and the ratios are followed
  // by the machine's facts.
  if (comparison) {
    out += changesSection(*comparison);
  }
  out += contextSection(result, context);
  out += plotsSection(result);
  out += failuresSection(result);
  return out + "</body></html>\n";
}

}  // namespace suite
