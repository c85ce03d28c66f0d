// `vantrel report RUN.json`: the summary and any export of a saved bench, made again without running
// anything, by the same code that made them after the bench's runs.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace suite {

struct ReportOptions {
  std::string saved;
  // Each export's option and its file, in the order of benchExports().
  std::vector<std::pair<std::string, std::string>> exports;
};

CLI::App* addReportCommand(CLI::App& app, ReportOptions& options);

int reportCommand(const ReportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace suite
