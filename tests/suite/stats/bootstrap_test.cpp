/*
 * Checks the bootstrap confidence intervals for a median and for the relative change between two
 * medians. Samples come from a seeded generator, so the results can be repeated. The main check
 * compares medianInterval with a slower bootstrap written out here, which sorts every resample.
 * The other tests cover seeds, narrowing with more samples, inputs that allow no interval, and the
 * share by which an interval reaches from its median.
 */
#include "suite/stats/bootstrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "suite/stats/random.h"

namespace suite {
namespace {

// `count` samples around `centre`, spread evenly over +-`reach`, in a scrambled order.
std::vector<double> samplesAround(double centre, double reach, std::size_t count, std::uint64_t seed) {
  std::vector<double> values;
  Random random(seed);
  for (std::size_t i = 0; i < count; ++i) {
    // below(1001) gives 0 to 1000, so both ends can occur: with centre 100 and reach 10, a draw of
    // 0 gives 90, 500 gives 100 and 1000 gives 110.
    values.push_back(centre - reach + 2 * reach * static_cast<double>(random.below(1001)) / 1000);
  }
  return values;
}

TEST(MedianInterval, TheSameSamplesAndSeedGiveTheSameInterval) {
  const auto values = samplesAround(100, 10, 20, 1);
  const BootstrapSettings settings;
  const auto first = medianInterval(values, settings);
  ASSERT_TRUE(first);
  EXPECT_EQ(medianInterval(values, settings), first);
  BootstrapSettings other = settings;
  other.seed += 1;
  const auto reseeded = medianInterval(values, other);
  ASSERT_TRUE(reseeded);
  // Another seed moves the bounds a little, not much.
  EXPECT_NEAR(reseeded->low, first->low, 2);
  EXPECT_NEAR(reseeded->high, first->high, 2);
}

TEST(MedianInterval, HoldsTheMedianAndNarrowsWithMoreRuns) {
  const BootstrapSettings settings;
  // Infinity lets the first and widest interval pass the comparison below.
  double previous = INFINITY;
  for (const std::size_t count : {5, 20, 80, 320}) {
    const auto values = samplesAround(100, 10, count, count);
    const auto interval = medianInterval(values, settings);
    ASSERT_TRUE(interval);
    EXPECT_LE(interval->low, interval->high);
    EXPECT_LT(interval->low, 101);
    EXPECT_GT(interval->high, 99);
    const double width = interval->high - interval->low;
    EXPECT_LT(width, previous) << count;
    previous = width;
  }
}

// The interval as the plain bootstrap finds it: each resample drawn whole and its median taken.
Interval plainBootstrap(const std::vector<double>& samples, std::size_t resamples, double confidence) {
  // Needs at least one sample and one resample, since it indexes into both lists. The generator is
  // separate from the one medianInterval seeds through its settings.
  Random random(7);
  std::vector<double> medians;
  std::vector<double> resample(samples.size());
  for (std::size_t r = 0; r < resamples; ++r) {
    for (auto& value : resample) {
      // Drawn with replacement: a sample may occur several times in a resample or not at all.
      value = samples[random.below(samples.size())];
    }
    std::ranges::sort(resample);
    const auto middle = resample.size() / 2;
    medians.push_back(resample.size() % 2 == 1 ? resample[middle]
                                               : (resample[middle - 1] + resample[middle]) / 2);
  }
  std::ranges::sort(medians);
  // Half of what the confidence leaves out is cut off at either end. For 0.9 and 20000 resamples
  // the tail is 0.05 and the last index 19999, so the bounds are the sorted medians at 1000 and
  // 18999.
  const double tail = (1 - confidence) / 2;
  const auto last = static_cast<double>(medians.size() - 1);
  return {medians[static_cast<std::size_t>(std::round(tail * last))],
          medians[static_cast<std::size_t>(std::round((1 - tail) * last))]};
}

// Medians drawn from the order statistics follow the plain bootstrap's distribution: odd and even counts,
// with and without ties, at several confidences.
TEST(MedianInterval, AgreesWithThePlainBootstrap) {
  for (const std::size_t count : {7u, 40u, 41u, 200u}) {
    for (const double reach : {10.0, 0.4}) {  // 0.4: the values fall on few steps, so many tie
      std::vector<double> values = samplesAround(100, reach, count, count);
      if (reach < 1) {
        // Rounds to multiples of 0.2, which leaves five possible values from 99.6 to 100.4, so
        // larger counts are bound to hold ties.
        std::ranges::for_each(values, [](double& value) { value = std::round(value * 5) / 5; });
      }
      for (const double confidence : {0.6, 0.9}) {
        BootstrapSettings settings;
        settings.resamples = 20000;
        settings.confidence = confidence;
        const auto drawn = medianInterval(values, settings);
        ASSERT_TRUE(drawn);
        const auto plain = plainBootstrap(values, settings.resamples, confidence);
        const auto [lowest, highest] = std::ranges::minmax(values);
        // Within a few hundredths of the samples' range: the two differ only by their random draws.
        const double tolerance = 0.04 * (highest - lowest) + 1e-9;
        // The tolerance grows with the range: with a reach of 10 the range is at most 20 and the
        // tolerance about 0.8.
        EXPECT_NEAR(drawn->low, plain.low, tolerance) << count << " " << reach << " " << confidence;
        EXPECT_NEAR(drawn->high, plain.high, tolerance) << count << " " << reach << " " << confidence;
      }
    }
  }
}

// Two samples are the least that give an interval; equal ones make every resample's median the
// same, so both bounds meet.
TEST(MedianInterval, NoneForFewerThanTwoAndAPointForEqualSamples) {
  const BootstrapSettings settings;
  EXPECT_FALSE(medianInterval(std::vector<double>{}, settings));
  EXPECT_FALSE(medianInterval(std::vector<double>{5}, settings));
  EXPECT_EQ(medianInterval(std::vector<double>{5, 5, 5}, settings), (Interval{5, 5}));
}

// The change is relative to the first median: from about 100 to about 80 is -0.2, negative for a
// gain in speed. Samples around the same centre give an interval on both sides of 0.
TEST(ChangeInterval, AroundTheChangeOfTheMedians) {
  const BootstrapSettings settings;
  const auto before = samplesAround(100, 5, 30, 2);
  const auto same = samplesAround(100, 5, 30, 3);
  const auto faster = samplesAround(80, 4, 30, 4);
  const auto none = changeInterval(before, same, settings);
  ASSERT_TRUE(none);
  EXPECT_LT(none->low, 0);
  EXPECT_GT(none->high, 0);
  const auto gain = changeInterval(before, faster, settings);
  ASSERT_TRUE(gain);
  EXPECT_LT(gain->high, -0.15);
  EXPECT_GT(gain->low, -0.25);
  // One side with a single sample is enough to give no interval, and so is a first median of 0, to
  // which no change can be related.
  EXPECT_FALSE(changeInterval(before, std::vector<double>{1}, settings));
  EXPECT_FALSE(changeInterval(std::vector<double>{0, 0}, before, settings));
}

// The farther bound decides: from 100 the interval 95 to 102 reaches 5 down and 2 up, so the share
// is 0.05. A median of 0 gives 0 for an interval without width and infinity otherwise.
TEST(HalfWidthShare, HowFarTheIntervalReachesFromTheMedian) {
  EXPECT_DOUBLE_EQ(halfWidthShare(100, {95, 102}), 0.05);
  EXPECT_DOUBLE_EQ(halfWidthShare(100, {99, 110}), 0.10);
  EXPECT_EQ(halfWidthShare(100, {100, 100}), 0);
  EXPECT_EQ(halfWidthShare(0, {0, 0}), 0);
  EXPECT_TRUE(std::isinf(halfWidthShare(0, {0, 1})));
}

}  // namespace
}  // namespace suite
