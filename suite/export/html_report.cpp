/*
 * Builds a whole HTML page as one string, with its style and pictures inline. htmlReport calls one
 * function per section and joins what they return; a section with nothing to show returns an empty
 * string, so it leaves no heading behind. The sections share no state but the bench, which they
 * only read, and address editions by row index. The colour comes from that index too, so an
 * edition looks the same in the tables, the legend and the run plots.
 */
#include "suite/export/html_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "suite/analysis/estimates.h"
#include "suite/analysis/phase_usage.h"
#include "suite/analysis/ratios.h"
#include "suite/export/phase_chart.h"
#include "suite/export/ratio_plot.h"
#include "suite/export/svg.h"
#include "suite/run/interference.h"
#include "suite/run/metrics.h"
#include "suite/stats/statistics.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

using svg::colour;
using svg::escaped;

// Taking the format as a function pointer lets medians and ratios share this helper, each with its
// bounds written like the figure beside them.
std::string optionalInterval(const std::optional<Interval>& interval, std::string (*format)(double)) {
  return interval ? intervalWithConfidence(*interval, format) : "–";
}

// The text is escaped, but the attributes are written as they stand, so they must be finished
// markup with their quotes, and no text from a bench may go in unescaped.
std::string cell(const std::string& text, std::string_view attributes = {}) {
  return "<td" + (attributes.empty() ? std::string() : " " + std::string(attributes)) + ">" + escaped(text) +
         "</td>";
}

std::string contextSection(const BenchResult& result, const MachineContext& context) {
  const auto& settings = result.settings;
  std::string out = "<section><h2>Machine and settings</h2><table class=\"facts\">";
  // Escapes both name and value, so callers pass plain text.
  const auto fact = [&](std::string_view name, const std::string& value) {
    out += "<tr><th>" + escaped(name) + "</th><td>" + escaped(value) + "</td></tr>";
  };
  fact("Date", context.date);
  fact("Host", context.hostName);
  fact("CPU", context.cpuModel + " (" + std::to_string(context.logicalCpus) + " logical processors)");
  // An empty governor is spelled out as "none", as is an empty LD_PRELOAD below, so that no fact
  // looks forgotten.
  fact("Governor", context.scalingGovernor.empty() ? "none" : context.scalingGovernor);
  fact("Load average", fixed(context.loadAverage[0], 2) + ", " + fixed(context.loadAverage[1], 2) + ", " +
                           fixed(context.loadAverage[2], 2));
  fact("System", context.operatingSystem + ", " + context.kernel);
  fact("Build", "vantrel " + context.vantrelVersion + ", " + context.compiler + ", " + context.buildType +
                    (context.sanitized ? ", sanitized" : ""));
  fact("LD_PRELOAD", context.ldPreload.empty() ? "none" : context.ldPreload);
  // The measured count is taken from the result, the warm-up and the seed from the settings.
  std::string runs = std::to_string(result.rounds) + " measured, " + std::to_string(settings.warmup) +
                     " warm-up per edition; order shuffled with seed " + std::to_string(settings.seed);
  if (settings.targetPrecision) {
    runs += "; target precision ±" + percentText(*settings.targetPrecision) +
            (result.reachedPrecision ? " reached" : " not reached");
  }
  fact("Runs", runs);
  // Processors 2 and 3 give "2,3"; an empty list leaves the text empty, which is then said as "not
  // pinned".
  std::string pinned;
  for (const auto cpu : settings.cpus) {
    pinned += (pinned.empty() ? "" : ",") + std::to_string(cpu);
  }
  fact("Pinned to", pinned.empty() ? "not pinned" : pinned);
  return out + "</table></section>\n";
}

std::string warningsBlock(const MachineContext& context) {
  std::string out;
  for (const auto& warning : context.warnings) {
    out += "<p class=\"warning\">Warning: " + escaped(warning) + "</p>";
  }
  return out.empty() ? out : out + "\n";
}

std::string summarySection(const BenchResult& result) {
  const std::string confidence = confidenceText(kConfidence);
  // One limit serves for marking the cells, their titles and the note under the table, so the
  // three cannot disagree.
  const double mark = wideMark(result.settings);
  const std::string wide = "±" + percentText(mark);
  std::string out =
      "<section><h2>Summary</h2><table><tr><th>Edition</th><th>Metric</th><th>Runs</th><th>Median</th><th>" +
      confidence + " CI</th><th>±</th><th>MAD</th><th>Mean ± σ</th><th>Min … Max</th><th>Outliers</th></tr>";
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    for (const auto& metric : metricInfos()) {
      const auto found = estimate(result, e, metric.metric);
      out += "<tr>" +
             cell(result.settings.label(e),
                  "class=\"edition\" style=\"border-left: 6px solid " + colour(e) + "\"") +
             cell(std::string(metric.label) + " [" + std::string(metric.unit) + "]");
      // The table has ten columns: edition, metric and a count of 0 fill three, and the note spans
      // the other seven. A new column has to be added to the span as well.
      if (!found) {
        out += cell("0") + "<td colspan=\"7\" class=\"none\">no data</td></tr>";
        continue;
      }
      // The interval and its ± depend on the same optional, so without an interval both cells show
      // a dash.
      out +=
          cell(std::to_string(found->summary.count), "class=\"n\"") +
          cell(measureText(found->summary.median), "class=\"n\"") +
          cell(optionalInterval(found->interval, measureText)) +
          cell(found->interval ? percentText(found->halfWidthShare()) : "–",
               found->isWide(mark) ? "class=\"n wide\" title=\"wider than " + wide + "\"" : "class=\"n\"") +
          cell(measureText(found->summary.mad), "class=\"n\"") +
          cell(meanText(found->summary), "class=\"n\"") + cell(rangeText(found->summary), "class=\"n\"") +
          cell(describeOutliers(found->outliers)) + "</tr>";
    }
  }
  return out + "</table><p class=\"note\">" + confidence +
         " CI: the order-statistic interval of the median, with the confidence after it where fewer than " +
         std::to_string(fewestRunsFor(kConfidence)) + " runs allow no " + confidence +
         " one; ±: how far it reaches from the median, marked when beyond " +
         (result.settings.targetPrecision ? "the target, " : std::string()) + wide +
         "; Mean ± σ: the runs' mean and standard deviation; Min … Max: their range.</p></section>\n";
}

// A target precision that was not reached, said where it is seen first, with the rows whose clock is too
// coarse for it.
std::string targetBlock(const BenchResult& result) {
  const auto& settings = result.settings;
  // Nothing is said without a target, with a target reached, or after an interruption; in the last
  // case the "Runs" line of contextSection still says "not reached".
  if (!settings.targetPrecision || result.reachedPrecision || result.interruptedBy != 0) {
    return {};
  }
  std::string out = "<p class=\"warning\"><strong>Target precision ±" +
                    percentText(*settings.targetPrecision) + " not reached</strong> in " +
                    std::to_string(result.rounds) + " rounds";
  const auto unreachable = unreachableTargets(result, *settings.targetPrecision);
  // The target can be missed with no row too coarse for it; the sentence then ends here, without a
  // remedy.
  if (unreachable.empty()) {
    return out + ".</p>\n";
  }
  out += "; measured too coarsely to reach it: ";
  for (std::size_t i = 0; i < unreachable.size(); ++i) {
    out += (i == 0 ? "" : "; ") + escaped(unreachableText(result, unreachable[i]));
  }
  return out + ". What helps: " + escaped(unreachableRemedy(result, unreachable)) + ".</p>\n";
}

// What each edition's process spent in its phases, from its twin's trace: none without one.
std::string usageSection(const BenchResult& result) {
  // The rows are gathered before any heading is written, so a bench in which no edition has usage
  // gives no section instead of an empty table.
  std::string rows;
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    const auto usage = phaseUsage(result, e);
    if (!usage) {
      continue;
    }
    // One row per phase, each repeating the edition's label and colour, so that it can be read
    // alone.
    for (const auto& phase : *usage) {
      const auto& medians = phase.medians;
      rows += "<tr>" +
              cell(result.settings.label(e),
                   "class=\"edition\" style=\"border-left: 6px solid " + colour(e) + "\"") +
              cell(std::string(phase.label)) + cell(measureText(medians.cpuMillis), "class=\"n\"") +
              cell(measureText(medians.offCpuMillis), "class=\"n\"") +
              cell(percentText(medians.offCpuShare), "class=\"n\"") +
              cell(shortNumber(medians.faults), "class=\"n\"") +
              cell(shortNumber(medians.involuntarySwitches), "class=\"n\"") + "</tr>";
    }
  }
  if (rows.empty()) {
    return {};
  }
  return "<section><h2>On and off the processor</h2><table><tr><th>Edition</th><th>Phase</th><th>CPU "
         "[ms]</th><th>Off-CPU [ms]</th><th>Off-CPU share</th><th>Faults</th><th>Involuntary "
         "switches</th></tr>" +
         rows +
         "</table><p class=\"note\">Medians over the measured runs, from the counters of each twin's trace: "
         "the CPU time of each phase, the time it spent not running (preempted or waiting) and its share "
         "of the phase, the page faults and the involuntary context switches.</p></section>\n";
}

std::string ratioSection(const BenchResult& result) {
  // Depends on the rows alone, not on how their runs went, so a pair can be listed and still have
  // no ratio below.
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
      // Three of the six columns are already filled, and the note spans the remaining three. The
      // row stays, so a missing ratio is seen.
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
  // The height follows the number of editions: three of them put the axis at 24 + 3 * 34 = 126,
  // and the 34 added below leave room for the tick labels.
  const double axisAt = kTop + kRow * static_cast<double>(editions.size());
  svg::Picture picture{kWidth, axisAt + 34, {}};
  // A reference into the picture, so all that is appended here is part of what inlineSvg gets at
  // the end.
  auto& out = picture.content;
  out += svg::text(kLeft, 15,
                   std::string(metricInfo(metric).label) + " [" + std::string(metricInfo(metric).unit) + "]",
                   R"(class="title")");
  // The first value replaces both infinities. If no edition has a value, `low` stays infinite, and
  // the check below returns before an axis is made from it.
  double low = INFINITY;
  double high = -INFINITY;
  for (std::size_t e = 0; e < editions.size(); ++e) {
    for (const double v : samples(result, e, metric)) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  if (!std::isfinite(low)) {
    out += svg::text(kLeft, kTop + 20, "no data");
    return svg::inlineSvg(picture);
  }
  // Pads by 5% of the range, but by no less than 1% of the highest value and no less than 0.5.
  // Values from 100 to 140 get 2 on each side; if all are 100, the range gives 0 and the 1% gives
  // 1, so the axis runs from 99 to 101 and cannot shrink to zero width.
  const double pad = std::max((high - low) * 0.05, std::max(std::abs(high) * 0.01, 0.5));
  const auto x = svg::Axis::linear(low - pad, high + pad, 4, kLeft, kWidth - kRight);
  out += svg::line(kLeft, axisAt, kWidth - kRight, axisAt, R"(class="axis")");
  out += svg::bottomGrid(x, kTop, axisAt,
                         {.grid = R"(class="grid")", .label = R"(text-anchor="middle" class="tick")"});
  for (std::size_t e = 0; e < editions.size(); ++e) {
    // The middle of the edition's strip: 24 + 17 = 41 for the first, 34 more for each one after
    // it.
    const double centre = kTop + kRow * (static_cast<double>(e) + 0.5);
    const auto fill = svg::attribute("fill", colour(e));
    out += svg::text(kLeft - 8, centre + 4, result.settings.label(e), R"(text-anchor="end")");
    const auto found = estimate(result, e, metric);
    // The label is already drawn, so an edition without data keeps its strip and the others stay
    // in line with their colours.
    if (!found) {
      out += svg::text(kLeft, centre + 4, "no data", R"(class="none")");
      continue;
    }
    // Drawn before the bar and the points, since SVG paints later shapes over earlier ones. The
    // width is at least 1, so that an interval whose ends fall together is still visible.
    if (found->interval) {
      out += svg::rect(x(found->interval->low), centre - 11,
                       std::max(1.0, x(found->interval->high) - x(found->interval->low)), 22,
                       fill + R"( fill-opacity="0.18")");
    }
    const double median = x(found->summary.median);
    // Reaches 13 to either side of the centre, beyond the band's 11, so the median stands out from
    // its interval.
    out += svg::line(median, centre - 13, median, centre + 13, R"(stroke="#222" stroke-width="2")");
    const auto values = samples(result, e, metric);
    // The remainders by 17 run from 0 to 16, so the offsets below lie between -7 and 7, within the
    // band: the first value sits at -7, the second at (14 / 16 - 0.5) * 14 = 5.25. Any 17 values
    // in a row get different offsets; after that they repeat.
    for (std::size_t i = 0; i < values.size(); ++i) {
      // A fixed jitter, so that equal values stay apart and the page is the same for the same runs.
      const double jitter = (static_cast<double>((i * 7919) % 17) / 16 - 0.5) * 14;
      // The number in the text is the place in `values`, counted from 1; orderPlot gives the round
      // instead.
      out += svg::circle(
          x(values[i]), centre + jitter, 3, fill + R"( fill-opacity="0.75")",
          result.settings.label(e) + " run " + std::to_string(i + 1) + ": " + measureText(values[i]));
    }
  }
  return svg::inlineSvg(picture);
}

// Every measured run by its round, as its share of its edition's median, one lane per edition on one axis
// of rounds, each lane's runs joined in the order they ran: a drifting machine shows as a lane that rises
// or falls.
std::string orderPlot(const BenchResult& result, Metric metric) {
  constexpr double kWidth = 540;
  constexpr double kLane = 46;
  constexpr double kLeft = 120;
  constexpr double kRight = 20;
  constexpr double kTop = 24;
  constexpr double kBottom = 40;
  const auto& editions = result.settings.rows;
  struct Point {
    double round;
    double share;
  };
  // Each edition's median once, not once a run: the page stays linear in the runs.
  std::vector<std::optional<double>> medians;
  // Filled for every row, also one without samples, because the runs below look up their median by
  // row index.
  for (std::size_t e = 0; e < editions.size(); ++e) {
    medians.push_back(median(samples(result, e, metric)));
  }
  std::vector<std::vector<Point>> lanes(editions.size());
  std::size_t rounds = 0;
  for (const auto& run : result.runs) {
    if (run.warmup || !run.ok()) {
      continue;
    }
    // Rounds count from 0 in the runs and from 1 on the page. This comes before the check of the
    // median, so the axis covers a round even if its run gets no point.
    rounds = std::max(rounds, run.round + 1);
    const auto& middle = medians[run.row];
    // A median of zero cannot be divided by, so such an edition's lane stays empty.
    if (middle && *middle != 0) {
      // The share is the distance from the median: 103 against a median of 100 gives 0.03. The
      // points keep the order of result.runs, in which the line below joins them.
      lanes[run.row].push_back({static_cast<double>(run.round + 1), value(run, metric) / *middle - 1});
    }
  }
  // One reach for all lanes, so that their swings can be compared by eye. The floor of 5% keeps
  // small noise from filling a lane.
  double reach = 0.05;
  for (const auto& lane : lanes) {
    for (const auto& point : lane) {
      reach = std::max(reach, std::abs(point.share));
    }
  }
  // Leaves a tenth of room above the farthest point, which the title divides out again: a largest
  // share of 0.08 gives a reach of 0.088 and the title "±8%", formatting aside.
  reach *= 1.1;
  const double plotWidth = kWidth - kLeft - kRight;
  const double axisAt = kTop + kLane * static_cast<double>(editions.size());
  svg::Picture picture{kWidth, axisAt + kBottom, {}};
  auto& out = picture.content;
  out += svg::text(kLeft, 15,
                   std::string(metricInfo(metric).label) + " by round, each lane ±" +
                       percentText(reach / 1.1) + " of its edition's median",
                   R"(class="title")");
  // Round 1, then every multiple of a step of 1, 2 or 5 times a power of ten.
  const double last = static_cast<double>(std::max<std::size_t>(rounds, 1));
  // At least 1, as there are no ticks between whole rounds; the inner maximum keeps the span above
  // zero when there was a single round.
  const double step = std::max(1.0, svg::niceStep(std::max(last - 1, 1.0), 5));
  std::vector<svg::Tick> roundTicks{{1, "1"}};
  // The 1e-9 keeps the tick of the last round should the repeated addition end a rounding error
  // above it.
  for (double round = step; round <= last + 1e-9; round += step) {
    // Skips a tick closer than half a step to round 1, which has its own already. With a step of 1
    // that drops the loop's first tick, a second "1"; with a step of 2 the tick at 2 is just far
    // enough and stays.
    if (round - 1 >= step / 2) {
      roundTicks.push_back({round, fixed(round, 0)});
    }
  }
  // Half a round of room on either side keeps the first and last points off the edges, and gives
  // the axis a width of 1 even for a single round.
  const svg::Axis x(svg::Axis::Scale::Linear, 0.5, last + 0.5, kLeft, kLeft + plotWidth,
                    std::move(roundTicks));
  out += svg::bottomGrid(x, kTop, axisAt,
                         {.grid = R"(class="grid")", .label = R"(text-anchor="middle" class="tick")"});
  out += svg::line(kLeft, axisAt, kLeft + plotWidth, axisAt, R"(class="axis")");
  out += svg::text(kLeft + plotWidth / 2, axisAt + 34, "round", R"(text-anchor="middle" class="tick")");
  for (std::size_t e = 0; e < editions.size(); ++e) {
    const double top = kTop + kLane * static_cast<double>(e);
    // The ends are swapped because SVG counts downwards: -reach lies at the lane's bottom and
    // +reach at its top, so a run above its median is drawn higher. The 4 on each side keep
    // neighbouring lanes apart.
    const svg::Axis y(svg::Axis::Scale::Linear, -reach, reach, top + kLane - 4, top + 4, {});
    // Hides the function of the same name for the rest of the loop, hence the svg:: in front of
    // the call.
    const auto colour = svg::colour(e);
    out += svg::text(kLeft - 8, y(0) + 4, result.settings.label(e),
                     R"(text-anchor="end" )" + svg::attribute("fill", colour));
    // Marks a share of 0, the edition's own median.
    out += svg::line(kLeft, y(0), kLeft + plotWidth, y(0), R"(class="one")");
    if (e > 0) {
      out += svg::line(kLeft, top, kLeft + plotWidth, top, R"(class="grid")");
    }
    // Holds the points of lanes[e] in picture coordinates at the same indices, so the loop below
    // takes the place from one and the text from the other. The line is drawn first and the
    // circles over it.
    std::vector<svg::Point> joined;
    for (const auto& point : lanes[e]) {
      joined.push_back({x(point.round), y(point.share)});
    }
    out += svg::polyline(joined, svg::attribute("stroke", colour) + R"( fill="none" stroke-opacity="0.5")");
    for (std::size_t i = 0; i < lanes[e].size(); ++i) {
      out += svg::circle(joined[i].x, joined[i].y, 3, svg::attribute("fill", colour),
                         result.settings.label(e) + " round " + fixed(lanes[e][i].round, 0) + ": " +
                             signedPercentText(lanes[e][i].share));
    }
  }
  return svg::inlineSvg(picture);
}

std::string legend(const BenchResult& result) {
  std::string out = "<p class=\"legend\">";
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    out += "<span><span class=\"swatch\" style=\"background: " + colour(e) + "\"></span>" +
           escaped(result.settings.label(e)) + "</span>";
  }
  return out + "</p>";
}

std::string picturesSection(const BenchResult& result) {
  std::string out = "<section class=\"pictures\"><figure>" + svg::inlineSvg(phaseChart(result)) + "</figure>";
  // The phase chart is drawn for every bench; the ratio plot may be absent, and then its figure is
  // left out too.
  if (const auto ratios = ratioPlot(result)) {
    out += "<figure>" + svg::inlineSvg(*ratios) + "</figure>";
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
      "</div><h2>Run order</h2><p class=\"note\">Each run by its round as its share of its edition's "
      "median, one lane per edition: a drifting machine shows as a lane that rises or falls from left to "
      "right.</p><div class=\"plots\">";
  // The same metrics in the same order as above, so each metric's run order is found where its
  // strip plot was.
  for (const auto metric : kComparedMetrics) {
    out += "<figure>" + orderPlot(result, metric) + "</figure>";
  }
  return out + "</div></section>\n";
}

// Shows the verdicts that the comparison already holds and judges nothing itself; the note quotes
// the significance and the threshold from the comparison's own settings.
std::string changesSection(const Comparison& comparison) {
  const auto& settings = comparison.settings;
  std::string out = "<section><h2>Changes against the baseline</h2><p class=\"note\">Baseline: " +
                    escaped(comparison.beforeName) +
                    (comparison.beforeDate.empty() ? "" : ", benched " + escaped(comparison.beforeDate)) +
                    ". A change counts when its p-value is below " + shortNumber(settings.significance) +
                    " and its whole interval lies beyond " + escaped(thresholdText(settings.noiseThreshold)) +
                    ".</p>";
  for (const auto& warning : comparison.contextWarnings) {
    out += "<p class=\"warning\">Warning: " + escaped(warning) + "</p>";
  }
  out +=
      "<table><tr><th>Edition</th><th>Metric</th><th>Old</th><th>New</th><th>Change</th><th>95% CI</th>"
      "<th>p</th><th>Verdict</th></tr>";
  for (const auto& change : comparison.changes) {
    // A value missing on either side shows as a dash, in whichever format the column uses.
    const auto optional = [](const std::optional<double>& v, std::string (*format)(double)) {
      return v ? format(*v) : std::string("–");
    };
    const auto verdict = verdictText(change.verdict);
    std::string verdictClass = verdict;
    // A space would split the name into two classes, so "no change" becomes "no-change", as kStyle
    // spells it. A new verdict text needs a rule there to get a colour.
    std::replace(verdictClass.begin(), verdictClass.end(), ' ', '-');
    out += "<tr>" + cell(change.rowName()) + cell(figureLabel(*change.figure)) +
           cell(optional(change.before, measureText), "class=\"n\"") +
           cell(optional(change.after, measureText), "class=\"n\"") +
           cell(changeText(change), "class=\"n\"") +
           cell(judgedIntervalText(change, judgedThreshold(change, settings))) +
           cell(change.pValue ? pValueBeside(*change.pValue, settings.significance) : "–", "class=\"n\"") +
           cell(verdict, "class=\"verdict " + verdictClass + "\"") + "</tr>";
  }
  // Rows found on one side alone have nothing to compare: the name and a note across the other
  // seven of the eight columns stand for them.
  for (const auto& command : comparison.onlyBefore) {
    out += "<tr>" + cell(command) + "<td colspan=\"7\" class=\"none\">only in the baseline</td></tr>";
  }
  for (const auto& command : comparison.onlyAfter) {
    out += "<tr>" + cell(command) + "<td colspan=\"7\" class=\"none\">not in the baseline</td></tr>";
  }
  return out + "</table></section>\n";
}

std::string interferedSection(const BenchResult& result) {
  std::string items;
  for (const auto& run : result.runs) {
    // Warm-up runs are passed over, since they enter no figure. The empty optional on the other
    // branch lets one condition cover both cases.
    if (const auto found = run.warmup ? std::nullopt : interference(run)) {
      items += "<li>" + escaped(runName(result.settings, run)) + ": " + escaped(interferenceText(*found)) +
               "</li>";
    }
  }
  return items.empty() ? std::string()
                       : "<section><h2>Interfered runs</h2><p class=\"note\">A timed phase more than " +
                             percentText(kInterferedShare) + " of its time off the processor.</p><ul>" +
                             items + "</ul></section>\n";
}

std::string failuresSection(const BenchResult& result) {
  std::string items;
  for (const auto& run : result.runs) {
    // Warm-up runs are listed here too, unlike among the interfered ones. A run that is not ok()
    // must carry its error, which is dereferenced without a further check.
    if (!run.ok()) {
      items += "<li>" + escaped(runName(result.settings, run)) + ": " + escaped(*run.error) + "</li>";
    }
  }
  return items.empty() ? std::string() : "<section><h2>Failed runs</h2><ul>" + items + "</ul></section>\n";
}

// The class names are repeated as plain text in the functions above, such as "n", "wide", "none"
// and the verdicts; one renamed on a single side loses its look without any error. The rules for
// the pictures come from svg::pictureStyle().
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
.verdict.improved { color: #00734d; font-weight: bold; }
.verdict.regressed { color: #b00020; font-weight: bold; }
.verdict.no-change, .verdict.no-data { color: #666; }
)";

}  // namespace

std::string htmlReport(const BenchResult& result, const MachineContext& context,
                       const std::optional<Comparison>& comparison) {
  // The labels joined by commas, escaped where they are used, in the title and in the heading.
  std::string editions;
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    editions += (e == 0 ? "" : ", ") + result.settings.label(e);
  }
  // The character set is declared before the title, because labels and tables hold characters
  // beyond ASCII such as ± and σ. The pictures are inline, so their rules belong in the page's own
  // style element.
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>vantrel bench: " +
      escaped(editions) + "</title><style>" + std::string(kStyle) + std::string(svg::pictureStyle()) +
      "</style></head><body>\n";
  out += "<h1>vantrel bench: " + escaped(editions) + "</h1><p class=\"note\">" + escaped(context.date) +
         " on " + escaped(context.hostName) + "</p>\n";
  out += warningsBlock(context);
  out += picturesSection(result);
  // Comes ahead of the summary, so that a missed target is read before the figures it affects.
  out += targetBlock(result);
  out += summarySection(result);
  out += usageSection(result);
  out += ratioSection(result);
  // Without a baseline the page has no section on changes at all.
  if (comparison) {
    out += changesSection(*comparison);
  }
  out += contextSection(result, context);
  out += plotsSection(result);
  out += interferedSection(result);
  out += failuresSection(result);
  return out + "</body></html>\n";
}

}  // namespace suite
