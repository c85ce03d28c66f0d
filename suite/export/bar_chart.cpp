/*
 * Joins the phase chart and, when the result yields one, the ratio plot beneath it into a single
 * SVG document, returned as text.
 */
#include "suite/export/bar_chart.h"

#include <utility>
#include <vector>

#include "suite/export/phase_chart.h"
#include "suite/export/ratio_plot.h"
#include "suite/export/svg.h"

namespace suite {

std::string barChartSvg(const BenchResult& result) {
  std::vector<svg::Picture> pictures{phaseChart(result)};
  if (auto ratios = ratioPlot(result)) {
    pictures.push_back(std::move(*ratios));
  }
  return svg::document(pictures);
}

}  // namespace suite
