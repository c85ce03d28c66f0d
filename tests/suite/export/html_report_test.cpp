#include "suite/export/html_report.h"
#include "suite/run/metrics.h"

#include <gtest/gtest.h>

#include <string>

namespace suite {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

BenchResult smallBench() {
  BenchResult result;
  result.settings.rows = {benchRow({"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds}),
                          benchRow({"ostra-plain", "ostra", "plain", ReportFormat::MinutesSeconds})};
  result.settings.runs = 3;
  result.rounds = 3;
  for (std::size_t round = 0; round < 3; ++round) {
    for (std::size_t e = 0; e < 2; ++e) {
      RunRecord run;
      run.edition = e;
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
  for (const char* part : {"<h2>Machine and settings</h2>", "<h2>Summary</h2>", "<h2>Ratios</h2>",
                           "<h2>Every run</h2>", "<h2>Run order</h2>", "<h2>Failed runs</h2>",
                           "host &amp; co", "crashed &lt;badly&gt;", "Warning: the load average is 9.00"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  // Nothing that a browser would fetch.
  for (const char* fetched : {"http://", "https://", "<script", "<link", "@import", "url("}) {
    EXPECT_EQ(html.find(fetched), std::string::npos) << fetched;
  }
  // A strip plot and a run-order plot per compared metric; one point per measured successful run in each.
  EXPECT_EQ(count(html, "<svg "), 10u);
  EXPECT_EQ(count(html, "<circle "), 10u * 5);
  EXPECT_EQ(html.find("<h2>Changes against the baseline</h2>"), std::string::npos);
}

TEST(HtmlReport, TheChangesOfABaselineAndEditionsWithoutData) {
  auto result = smallBench();
  for (auto& run : result.runs) {
    if (run.edition == 1) {
      run.error = "crashed";
    }
  }
  Comparison comparison;
  comparison.contextWarnings = {"the compiler differs: \"a\" in old.json, \"b\" in this bench"};
  comparison.changes.push_back({"ostra-oop", Metric::Construction, 120, 101, 101.0 / 120 - 1,
                                Interval{-0.2, -0.12}, 0.0004, Verdict::Improved});
  const auto html = htmlReport(result, {}, comparison);
  EXPECT_NE(html.find("<h2>Changes against the baseline</h2>"), std::string::npos);
  EXPECT_NE(html.find("class=\"verdict improved\">improved</td>"), std::string::npos);
  EXPECT_NE(html.find("[-20.0%, -12.0%]"), std::string::npos);
  EXPECT_NE(html.find("the compiler differs: &quot;a&quot;"), std::string::npos);
  EXPECT_GE(count(html, "no data"), 5u);
}

}  // namespace
}  // namespace suite
