// Outliers by Tukey's fences: a sample beyond 1.5 interquartile ranges outside the quartiles is a mild
// outlier, beyond 3 a severe one.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace suite {

struct Outliers {
  std::size_t lowSevere = 0;
  std::size_t lowMild = 0;
  std::size_t highMild = 0;
  std::size_t highSevere = 0;

  std::size_t mild() const { return lowMild + highMild; }
  std::size_t severe() const { return lowSevere + highSevere; }
  std::size_t total() const { return mild() + severe(); }
  friend bool operator==(const Outliers&, const Outliers&) = default;
};

// The quartiles are interpolated between the sorted samples (as R's default, type 7). Fewer than four
// samples have no outliers.
Outliers tukeyOutliers(std::span<const double> samples);

// "2 mild, 1 severe", "1 severe"; empty for none.
std::string describeOutliers(const Outliers& outliers);

// The share `p` (0 to 1) of `sorted`, interpolated between its neighbours; `sorted` must not be empty.
double quantile(std::span<const double> sorted, double p);

}  // namespace suite
