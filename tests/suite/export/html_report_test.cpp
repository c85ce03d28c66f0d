#include "suite/export/html_report.h"
#include "suite/export/svg.h"
#include "suite/run/metrics.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/occurrences.h"

namespace suite {
namespace {

using testing::occurrences;

BenchResult smallBench() {
  BenchResult result;
  result.settings.rows = {benchRow({"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds}),
                          benchRow({"ostra-plain", "ostra", "plain", ReportFormat::MinutesSeconds})};
  result.settings.runs = 3;
  result.rounds = 3;
  for (std::size_t round = 0; round < 3; ++round) {
    for (std::size_t e = 0; e < 2; ++e) {
      RunRecord run;
      run.row = e;
      run.round = round;
      run.startSeconds = static_cast<double>(round * 2 + e);
      run.phases = {300 + round, 100 + round + e, 50, 150};
      run.wallSeconds = 0.3;
      result.runs.push_back(run);
    }
  }
  result.runs.back().error = "crashed <badly>";
  return result;
}

TEST(HtmlReport, OneSelfContainedPageWithEverySection) {
  MachineContext context;
  context.hostName = "host & co";
  context.warnings = {
      "the load average is 9.00 on 8 processors: other programs compete with the twins for them"};
  const auto html = htmlReport(smallBench(), context, std::nullopt);
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n")) << html.substr(0, 100);
  EXPECT_TRUE(html.ends_with("</html>\n"));
  for (const char* part :
       {"<h2>Machine and settings</h2>", "<h2>Summary</h2>", "<h2>Ratios</h2>", "<h2>Every run</h2>",
        "<h2>Run order</h2>", "<h2>Failed runs</h2>", "host &amp; co", "crashed &lt;badly&gt;",
        "Warning: the load average is 9.00", "<th>Mean ± σ</th><th>Min … Max</th>",
        "<td class=\"n\">301.0 ± 1.0</td>", "<td class=\"n\">300.0 … 302.0</td>"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  // Nothing that a browser would fetch.
  for (const char* fetched : {"http://", "https://", "<script", "<link", "@import", "url("}) {
    EXPECT_EQ(html.find(fetched), std::string::npos) << fetched;
  }
  // The phase chart and the ratios' forest plot, then a strip plot and a run-order plot per compared
  // metric; one point per ratio in the forest plot, one per measured successful run in each other plot.
  EXPECT_EQ(occurrences(html, "<svg "), 12u);
  EXPECT_EQ(occurrences(html, "<circle "), 5u + 10u * 5);
  EXPECT_NE(html.find("ostra-oop / ostra-plain (design)</text>"), std::string::npos);
  // The pictures and warnings lead; the tables follow, the machine and every run last.
  std::size_t previous = 0;
  for (const char* part :
       {"Warning: the load average", "Median of each phase [ms]", "(logarithmic axis)", "<h2>Summary</h2>",
        "<h2>Ratios</h2>", "<h2>Machine and settings</h2>", "<h2>Every run</h2>"}) {
    const auto at = html.find(part);
    EXPECT_GT(at, previous) << part;
    previous = at;
  }
  // One stylesheet, each rule once.
  EXPECT_EQ(occurrences(html, "<style>"), 1u);
  const auto style = html.substr(html.find("<style>"), html.find("</style>") - html.find("<style>"));
  for (std::size_t at = style.find('\n'); at != std::string::npos; at = style.find('\n', at + 1)) {
    const auto rule = style.substr(at + 1, style.find('{', at) - at - 1);
    if (rule.find('}') == std::string::npos && !rule.empty()) {
      EXPECT_EQ(occurrences(style, "\n" + rule + "{"), 1u) << rule;
    }
  }
  EXPECT_EQ(html.find("<h2>Changes against the baseline</h2>"), std::string::npos);
}

// Each run-order plot has a lane per edition in its colour over an axis of rounds ticked by round.
// With a target precision the page marks what lies beyond the target, as the terminal does, and a target
// not reached is said above the summary, with the rows too coarse for it and what helps.
TEST(HtmlReport, MarksBeyondTheTargetAndSaysWhenItWasNotReached) {
  auto result = smallBench();
  result.settings.targetPrecision = 0.005;
  const auto html = htmlReport(result, MachineContext{}, std::nullopt);
  // ostra-oop's Construction, [100, 102] about 101: 1 % reaches beyond ±0.5 % though within ±5 %.
  EXPECT_NE(html.find("<td class=\"n wide\" title=\"wider than ±0.5%\">1.0%</td>"), std::string::npos)
      << html;
  EXPECT_NE(html.find("marked when beyond the target, ±0.5%"), std::string::npos);
  const auto warning = html.find(
      "<p class=\"warning\"><strong>Target precision ±0.5% not reached</strong> in 3 "
      "rounds; measured too coarsely to reach it: ostra-oop Construction (in steps of "
      "1 ms, 1.0% of its median)");
  ASSERT_NE(warning, std::string::npos) << html;
  EXPECT_LT(warning, html.find("<h2>Summary</h2>"));
  result.reachedPrecision = true;
  EXPECT_EQ(htmlReport(result, MachineContext{}, std::nullopt).find("not reached</strong>"),
            std::string::npos);
}

// The trace's counters give each phase's time on and off the processor; a bench without them shows none.
TEST(HtmlReport, ShowsEachPhasesTimeOnAndOffTheProcessor) {
  auto result = smallBench();
  EXPECT_EQ(htmlReport(result, MachineContext{}, std::nullopt).find("<h2>On and off the processor</h2>"),
            std::string::npos);
  for (auto& run : result.runs) {
    run.measured.emplace();
    run.measured->millis = {300, 100, 50, 150};
    run.measured->stepMillis = 1e-6;
    run.measured->traced = true;
    run.measured->usage.emplace();
    run.measured->usage->construction = {
        .cpuNs = 96000000, .offCpuNs = 4000000, .faults = 12, .involuntarySwitches = 3};
  }
  const auto html = htmlReport(result, MachineContext{}, std::nullopt);
  EXPECT_NE(html.find("<h2>On and off the processor</h2>"), std::string::npos) << html;
  EXPECT_NE(html.find("<td>Construction</td><td class=\"n\">96.0</td><td class=\"n\">4.0</td><td "
                      "class=\"n\">4.0%</td><td class=\"n\">12</td><td class=\"n\">3</td>"),
            std::string::npos)
      << html;
}

TEST(HtmlReport, RunOrderPlotsALanePerEditionOverTheRounds) {
  const auto html = htmlReport(smallBench(), {}, std::nullopt);
  const auto order = html.substr(html.find("<h2>Run order</h2>"));
  EXPECT_EQ(occurrences(order, "by round, each lane"), 5u);
  EXPECT_EQ(occurrences(order, ">round</text>"), 5u);
  for (const char* round : {">1</text>", ">2</text>", ">3</text>"}) {
    EXPECT_EQ(occurrences(order, round), 5u) << round;
  }
  EXPECT_EQ(occurrences(order, "fill=\"" + svg::colour(0) + "\">ostra-oop</text>"), 5u);
  EXPECT_EQ(occurrences(order, "fill=\"" + svg::colour(1) + "\">ostra-plain</text>"), 5u);
  EXPECT_NE(order.find("<title>ostra-oop round 2: "), std::string::npos);
}

// Three rounds hold the median with 75 % at the most: a ratio's tooltip says so, as the summary does.
TEST(HtmlReport, ARatiosTooltipShowsAConfidenceThatFallsShort) {
  auto result = smallBench();
  result.runs.back().error.reset();
  const auto html = htmlReport(result, {}, std::nullopt);
  EXPECT_NE(html.find("<title>ostra-oop / ostra-plain Construction: 0.99 [0.99, 0.99] (75.0%)</title>"),
            std::string::npos)
      << html;
}

TEST(HtmlReport, TheChangesOfABaselineAndEditionsWithoutData) {
  auto result = smallBench();
  for (auto& run : result.runs) {
    if (run.row == 1) {
      run.error = "crashed";
    }
  }
  Comparison comparison;
  comparison.beforeName = "old.json";
  comparison.beforeDate = "2026-12-22T08:36:38+00:00";
  comparison.contextWarnings = {"the compiler differs: \"a\" in old.json, \"b\" in this bench"};
  Change change;
  change.baseline = "ostra-oop+mimalloc";
  change.command = "ostra-oop";
  change.figure = findFigure("construction");
  change.before = 120;
  change.after = 101;
  change.change = 101.0 / 120 - 1;
  // The upper end lies just beyond -2 %: shown with the digits that say so.
  change.interval = Interval{-0.2, -0.02037};
  change.pValue = 0.0004;
  change.verdict = Verdict::Improved;
  comparison.changes.push_back(change);
  const auto html = htmlReport(result, {}, comparison);
  EXPECT_NE(html.find("<h2>Changes against the baseline</h2>"), std::string::npos);
  EXPECT_NE(html.find("Baseline: old.json, benched 2026-12-22T08:36:38+00:00."), std::string::npos);
  EXPECT_NE(html.find("<td>ostra-oop+mimalloc → ostra-oop</td>"), std::string::npos);
  EXPECT_NE(html.find("class=\"verdict improved\">improved</td>"), std::string::npos);
  EXPECT_NE(html.find("[-20.0%, -2.04%]"), std::string::npos);
  EXPECT_NE(html.find("the compiler differs: &quot;a&quot;"), std::string::npos);
  EXPECT_GE(occurrences(html, "no data"), 5u);
}

}  // namespace
}  // namespace suite
