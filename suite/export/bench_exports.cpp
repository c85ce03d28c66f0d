/*
 * Holds the table of export formats, each an option, its help text and a function that writes the
 * file's content to a stream. A caller goes through the table and calls the chosen entry's
 * function with an ExportInput, without knowing the format. Most entries build the whole text
 * first and then stream it.
 */
#include "suite/export/bench_exports.h"

#include <array>
#include <ostream>

#include "suite/export/bar_chart.h"
#include "suite/export/bench_csv.h"
#include "suite/export/bench_json.h"
#include "suite/export/bench_markdown.h"
#include "suite/export/gbench_json.h"
#include "suite/export/html_report.h"
#include "suite/util/json_text.h"

namespace suite {

namespace {

// A new format is one more entry, with the array's size raised to match. The lambdas capture
// nothing, which lets them convert to the plain function pointer in BenchExport.
const std::array<BenchExport, 6> kExports{{
    {"--export-json", "Write every run and the summaries as JSON (vantrel-bench.schema.json)",
     [](const ExportInput& in, std::ostream& out) {
       // benchJson takes a pointer, null when there is no baseline, and then leaves the comparison
       // out.
       const auto* comparison = in.comparison ? &*in.comparison : nullptr;
       out << dumpJson(benchJson(in.result, in.context, comparison), 2) << "\n";
     }},
    // Entry by entry: a run of each edition and metric makes one, some 2 KB each.
    {"--export-gbench", "Write Google Benchmark JSON, for its compare.py",
     [](const ExportInput& in, std::ostream& out) { writeGbenchJson(in.result, in.context, out); }},
    {"--export-csv", "Write one CSV row per run",
     [](const ExportInput& in, std::ostream& out) { out << benchCsv(in.result); }},
    {"--export-markdown", "Write Markdown tables",
     [](const ExportInput& in, std::ostream& out) { out << benchMarkdown(in.result, in.context.warnings); }},
    {"--export-html", "Write a report as one self-contained HTML page",
     [](const ExportInput& in, std::ostream& out) {
       out << htmlReport(in.result, in.context, in.comparison);
     }},
    {"--chart", "Write an SVG: the phases' medians with their intervals as bars, and the ratios' forest plot",
     [](const ExportInput& in, std::ostream& out) { out << barChartSvg(in.result); }},
}};

}  // namespace

// The span stays valid for the whole program, as the array it views is a constant with static
// storage.
std::span<const BenchExport> benchExports() {
  return kExports;
}

}  // namespace suite
