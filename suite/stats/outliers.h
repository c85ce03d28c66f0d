// Outliers by Tukey's fences: a sample beyond 1.5 interquartile ranges outside the quartiles is a mild
// outlier, beyond 3 a severe one. The range is taken as at least the resolution of the samples, so that
// whole milliseconds that barely vary (44, 46, 46, 46, 46: a range of 0) flag no outlier a step away.
#pragma once

#include <cstddef>
#include <optional>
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

// The fewest samples whose quartiles tell an outlier from a fair sample.
inline constexpr std::size_t kFewestForOutliers = 10;

// The quartiles are interpolated between the sorted samples (as R's default, type 7); `resolution` is the
// smallest step between two samples (1 for whole milliseconds). Fewer than kFewestForOutliers samples
// have no outliers.
Outliers tukeyOutliers(std::span<const double> samples, double resolution);

// Grubbs' test for one outlier among samples drawn from one normal distribution: the sample furthest
// from their mean is an outlier when it lies further from it, in sample standard deviations, than
// grubbsCritical allows. That is exact for normal samples, whose furthest one lies beyond it with
// probability `significance` at most. `leastSpread` is the smallest standard deviation taken (the
// samples' resolution, so that samples that barely vary flag no outlier a step away). Its index; none
// when there is no outlier, or for fewer than 3 samples.
std::optional<std::size_t> grubbsOutlier(std::span<const double> samples, double significance,
                                         double leastSpread);

// ((n - 1) / sqrt(n)) sqrt(t^2 / (n - 2 + t^2)), t the upper significance / (2 n) quantile of Student's t
// with n - 2 degrees of freedom; `count` at least 3.
double grubbsCritical(std::size_t count, double significance);

// "2 mild, 1 severe", "1 severe"; empty for none.
std::string describeOutliers(const Outliers& outliers);

// The share `p` (0 to 1) of `sorted`, interpolated between its neighbours; `sorted` must not be empty.
double quantile(std::span<const double> sorted, double p);

}  // namespace suite
