#include "suite/output/summary_text.h"
#include "suite/run/metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace suite {
namespace {

// The second and third fields decide which editions get a ratio: ostra-oop and ostra-plain share
// the family and differ in design, ostra-oop and merrow-oop the other way round. ostra-plain and
// merrow-oop share neither, so no ratio is shown for them.
const Edition kOstraOop{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds};
const Edition kOstraPlain{"ostra-plain", "ostra", "plain", ReportFormat::MinutesSeconds};
const Edition kMerrowOop{"merrow-oop", "merrow", "oop", ReportFormat::HoursMillis};

RunRecord measured(std::size_t edition, std::size_t round, PhaseTimes phases, double wallSeconds,
                   double cpuSeconds, long peakResidentKiB, bool warmup = false) {
  RunRecord run;
  run.row = edition;
  run.round = round;
  run.warmup = warmup;
  run.phases = phases;
  run.wallSeconds = wallSeconds;
  run.cpuSeconds = cpuSeconds;
  run.peakResidentKiB = peakResidentKiB;
  return run;
}

RunRecord failed(std::size_t edition, std::size_t round, std::string cause, bool warmup = false) {
  RunRecord run;
  run.row = edition;
  run.round = round;
  run.warmup = warmup;
  run.error = std::move(cause);
  return run;
}

TEST(BenchSummary, TablesRowsIntervalsRatiosAndFailedRuns) {
  BenchResult result;
  result.settings.rows = {benchRow(kOstraOop), benchRow(kOstraPlain), benchRow(kMerrowOop)};
  result.settings.runs = 3;
  result.settings.warmup = 1;
  result.settings.seed = 7;
  result.rounds = 3;
  // phases: total, construction, destruction, find
  result.runs = {
      measured(0, 0, {9000, 9000, 9000, 9000}, 9, 9, 99999, true),  // a warm-up: left out of the figures
      failed(1, 0, "crashed", true),
      failed(2, 0, "printed what is not a protocol line: garbage", true),
      measured(0, 0, {700, 500, 100, 10}, 0.80, 0.5, 10240),
      measured(1, 0, {280, 250, 50, 4}, 0.40, 0.3, 5120),
      failed(2, 0, "timed out after 300000 ms"),
      measured(0, 1, {710, 700, 100, 10}, 0.82, 0.5, 10240),
      failed(1, 1, "killed by signal 11"),
      failed(2, 1, "timed out after 300000 ms"),
      measured(0, 2, {720, 600, 100, 10}, 0.81, 0.5, 10240),
      failed(1, 2, "killed by signal 11"),
      failed(2, 2, "timed out after 300000 ms"),
  };
  // Construction of ostra-oop reaches 100 / 600 from its median, with three runs at 75 %; the ratios come
  // from run 1 alone, the only one in which both editions of a pair succeeded, and none at all for
  // merrow-oop: one round can give no p-value below 0.05.
  EXPECT_EQ(
      benchSummary(result),
      "vantrel bench: 3 runs of each edition after 1 warm-up, each in a fresh process\n"
      "Rounds in a shuffled order (--seed 7)\n"
      "\n"
      "Edition      Metric             Runs  Median  95% CI                      ±       MAD       Mean ± σ  "
      "    Min … Max  Outliers\n"
      "------------------------------------------------------------------------------------------------------"
      "-----------------------\n"
      "ostra-oop    Construction [ms]     3   600.0  [500.0, 700.0] (75.0%)  16.7%  !  100.0  600.0 ± 100.0  "
      "500.0 … 700.0\n"
      "             Destruction [ms]      3   100.0  [100.0, 100.0] (75.0%)   0.0%       0.0    100.0 ± 0.0  "
      "100.0 … 100.0\n"
      "             Find [ms]             3    10.0  [10.0, 10.0] (75.0%)     0.0%       0.0     10.0 ± 0.0  "
      "  10.0 … 10.0\n"
      "             Total [ms]            3   710.0  [700.0, 720.0] (75.0%)   1.4%      10.0   710.0 ± 10.0  "
      "700.0 … 720.0\n"
      "             Wall [ms]             3   810.0  [800.0, 820.0] (75.0%)   1.2%      10.0   810.0 ± 10.0  "
      "800.0 … 820.0\n"
      "             CPU [ms]              3   500.0  [500.0, 500.0] (75.0%)   0.0%       0.0    500.0 ± 0.0  "
      "500.0 … 500.0\n"
      "             Peak RSS [MiB]        3    10.0  [10.0, 10.0] (75.0%)     0.0%       0.0     10.0 ± 0.0  "
      "  10.0 … 10.0\n"
      "ostra-plain  Construction [ms]     1   250.0  –                           –       0.0    250.0 ± 0.0  "
      "250.0 … 250.0\n"
      "             Destruction [ms]      1    50.0  –                           –       0.0     50.0 ± 0.0  "
      "  50.0 … 50.0\n"
      "             Find [ms]             1     4.0  –                           –       0.0      4.0 ± 0.0  "
      "    4.0 … 4.0\n"
      "             Total [ms]            1   280.0  –                           –       0.0    280.0 ± 0.0  "
      "280.0 … 280.0\n"
      "             Wall [ms]             1   400.0  –                           –       0.0    400.0 ± 0.0  "
      "400.0 … 400.0\n"
      "             CPU [ms]              1   300.0  –                           –       0.0    300.0 ± 0.0  "
      "300.0 … 300.0\n"
      "             Peak RSS [MiB]        1     5.0  –                           –       0.0      5.0 ± 0.0  "
      "    5.0 … 5.0\n"
      "merrow-oop   Construction [ms]     0       –  –                           –         –              –  "
      "            –\n"
      "             Destruction [ms]      0       –  –                           –         –              –  "
      "            –\n"
      "             Find [ms]             0       –  –                           –         –              –  "
      "            –\n"
      "             Total [ms]            0       –  –                           –         –              –  "
      "            –\n"
      "             Wall [ms]             0       –  –                           –         –              –  "
      "            –\n"
      "             CPU [ms]              0       –  –                           –         –              –  "
      "            –\n"
      "             Peak RSS [MiB]        0       –  –                           –         –              –  "
      "            –\n"
      "\n"
      "95% CI: the order-statistic interval of the median, whatever the distribution; ±: how far it\n"
      "reaches from the median.\n"
      "A share after an interval: fewer than 6 runs allow no 95% one, and [min, max] holds the median\n"
      "with the confidence shown.\n"
      "Fewer than 3 runs give no interval.\n"
      "MAD: the median absolute deviation. Mean ± σ: the runs' mean and standard deviation; Min … Max:\n"
      "their range.\n"
      "Outliers are counted from 10 runs.\n"
      "!: an interval reaching further than ±5.0%; more --runs narrow it, and --target-precision 5 runs\n"
      "until none does.\n"
      "Millisecond resolution (the reports' whole milliseconds, from twins that write no trace of\n"
      "their clock readings): ostra-oop and ostra-plain.\n"
      "\n"
      "Ratio (median of the per-round ratios)  Metric        Ratio [95% CI]  p\n"
      "-----------------------------------------------------------------------\n"
      "ostra-oop / ostra-plain (design)        Construction  2.00            –\n"
      "                                        Destruction   2.00            –\n"
      "                                        Find          2.50            –\n"
      "                                        Total         2.50            –\n"
      "                                        Wall          2.00            –\n"
      "ostra-oop / merrow-oop (family)         Construction  –               –\n"
      "                                        Destruction   –               –\n"
      "                                        Find          –               –\n"
      "                                        Total         –               –\n"
      "                                        Wall          –               –\n"
      "\n"
      "p: Wilcoxon's signed-rank test of the paired runs; below 0.05, a difference as clear is unlikely\n"
      "between two editions that take the same time.\n"
      "Too few rounds for p below 0.05: it takes 6 whose two runs differ (--runs 6 or more):\n"
      "  ostra-oop / ostra-plain, every metric: 1 of 1 round apart, p 1.000 at the least\n"
      "\n"
      "Failed runs:\n"
      "  ostra-plain warm-up 1: crashed\n"
      "  merrow-oop warm-up 1: printed what is not a protocol line: garbage\n"
      "  merrow-oop run 1: timed out after 300000 ms\n"
      "  ostra-plain run 2: killed by signal 11\n"
      "  merrow-oop run 2: timed out after 300000 ms\n"
      "  ostra-plain run 3: killed by signal 11\n"
      "  merrow-oop run 3: timed out after 300000 ms\n");
}

TEST(BenchSummary, WithoutWideIntervalsPairsOrFailuresOnlyTheTable) {
  BenchResult result;
  result.settings.rows = {benchRow(kMerrowOop)};
  result.settings.runs = 1;
  result.settings.warmup = 0;
  result.settings.seed = 3;
  result.rounds = 1;
  result.runs = {measured(0, 0, {30, 20, 6, 4}, 0.05, 0.04, 2048)};
  const std::string text = benchSummary(result);
  EXPECT_TRUE(
      text.starts_with("vantrel bench: 1 run of each edition after 0 warm-ups, each in a fresh process\n"
                       "Rounds in a shuffled order (--seed 3)\n"))
      << text;
  EXPECT_NE(text.find("merrow-oop  Construction [ms]     1    20.0  –"), std::string::npos) << text;
  EXPECT_TRUE(
      text.ends_with("Fewer than 3 runs give no interval.\nMAD: the median absolute deviation. Mean ± σ: the "
                     "runs' mean and standard deviation; Min … Max:\ntheir range.\n"
                     "Outliers are counted from 10 runs.\n"
                     "Millisecond resolution (the reports' whole milliseconds, from twins that write no "
                     "trace of\ntheir clock readings): merrow-oop.\n"))
      << text;
}

TEST(BenchSummary, OutliersAndTheTargetPrecisionAreTold) {
  BenchResult result;
  result.settings.rows = {benchRow(kOstraOop)};
  result.settings.runs = 40;
  result.settings.targetPrecision = 0.02;
  result.settings.cpus = {2, 3};
  result.rounds = 12;
  result.reachedPrecision = true;
  for (std::size_t round = 0; round < 12; ++round) {
    // One run far slower than the others, as when another program woke up.
    const std::uint64_t construction = round == 5 ? 300 : 100 + round % 3;
    result.runs.push_back(measured(0, round, {construction + 100, construction, 50, 50}, 0.3, 0.3, 1024));
  }
  const std::string text = benchSummary(result);
  EXPECT_TRUE(text.starts_with("vantrel bench: 12 runs of each edition (every interval within ±2.0%) after"))
      << text;
  EXPECT_NE(text.find(", every twin on processors 2,3\n"), std::string::npos) << text;
  // Reached: no line about missing it.
  EXPECT_EQ(text.find("was not reached"), std::string::npos) << text;
  // The one slow run pulls the mean and σ far from the median; the median stays the headline.
  EXPECT_NE(
      text.find("Construction [ms]    12   101.0  [100.0, 102.0]  1.0%    1.0  117.5 ± 57.5  100.0 … 300.0  "
                "1 severe\n"),
      std::string::npos)
      << text;
  EXPECT_NE(
      text.find(
          "Outliers: beyond Tukey's fences (mild 1.5, severe 3 interquartile ranges, the range at least\n"
          "the resolution measured), found in 2 of 7 metrics: they describe the runs, and chance\n"
          "alone gives some in most benches.\n"),
      std::string::npos)
      << text;
  // A slow run is no evidence of other programs: without the trace's counters nothing says they ran.
  EXPECT_EQ(text.find("Other programs may have interfered"), std::string::npos) << text;
}

// Twelve rounds of ostra-oop after a target of ±2 % that they did not reach, each round's phases from
// `phases`.
template <class Phases>
BenchResult missedTarget(const Phases& phases) {
  BenchResult result;
  result.settings.rows = {benchRow(kOstraOop)};
  result.settings.runs = 12;
  result.settings.targetPrecision = 0.02;
  result.rounds = 12;
  for (std::size_t round = 0; round < 12; ++round) {
    result.runs.push_back(measured(0, round, phases(round), 0.3, 0.3, 1024));
  }
  return result;
}

// With a target precision, `!` marks what lies beyond the target, and a target not reached is said plainly,
// without advising the target that was just missed.
TEST(BenchSummary, AnUnreachedTargetPrecisionIsToldWithItsOwnMark) {
  const auto result = missedTarget([](std::size_t round) {
    const std::uint64_t construction = 100 + round % 3 * 3;
    return PhaseTimes{construction + 100, construction, 50, 50};
  });
  const std::string text = benchSummary(result);
  EXPECT_NE(text.find("Construction [ms]    12   103.0  [100.0, 106.0]  2.9%  !"), std::string::npos) << text;
  EXPECT_NE(text.find("!: an interval reaching further than the target, ±2.0%.\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("The target precision ±2.0% was not reached in --runs 12 rounds"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("--target-precision 5"), std::string::npos) << text;
  EXPECT_EQ(text.find("--target-precision 2 "), std::string::npos) << text;
}

// Whole milliseconds of a 7 ms phase cannot reach ±2 %: the summary names the row and metric, and what
// can help; the metrics named for the target are those it holds for.
TEST(BenchSummary, ATargetTheClockCannotReachIsToldWithWhatHelps) {
  auto result = missedTarget([](std::size_t round) {
    const std::uint64_t released = 7 + round % 2;
    return PhaseTimes{150 + released, 100, released, 50};
  });
  const std::string text = benchSummary(result);
  EXPECT_NE(
      text.find("The target precision ±2.0% was not reached in --runs 12 rounds; measured too coarsely "
                "to reach it:\n"
                "  ostra-oop Destruction (in steps of 1 ms, 13.3% of its median)\n"
                "Leave them out (--target-metric construction,find,total,wall), ask for --target-precision "
                "14 or bench a twin that writes the trace of its clock readings (the exit status stays "
                "0).\n"),
      std::string::npos)
      << text;
  result.settings.targetMetrics = {Metric::Construction, Metric::Find};
  result.reachedPrecision = true;
  EXPECT_EQ(benchSummary(result).find("was not reached"), std::string::npos);
}

// Five rounds, each edition faster than the other every time: p is 2 / 32 at the least, never below 0.05.
TEST(BenchSummary, SaysWhenTooFewRoundsCannotReachTheSignificance) {
  BenchResult result;
  result.settings.rows = {benchRow(kOstraOop), benchRow(kOstraPlain)};
  result.settings.runs = 5;
  result.rounds = 5;
  for (std::size_t round = 0; round < 5; ++round) {
    result.runs.push_back(measured(0, round, {300 + round, 200 + round, 50, 50}, 0.3, 0.3, 1024));
    result.runs.push_back(measured(1, round, {100 + round, 60 + round, 20, 20}, 0.1, 0.1, 1024));
  }
  const std::string text = benchSummary(result);
  EXPECT_NE(text.find("Construction  3.26 [3.19, 3.33] (93.8%)  0.062\n"), std::string::npos) << text;
  EXPECT_NE(
      text.find("Too few rounds for p below 0.05: it takes 6 whose two runs differ (--runs 6 or more):\n"
                "  ostra-oop / ostra-plain, every metric: 5 of 5 rounds apart, p 0.062 at the least\n"),
      std::string::npos)
      << text;
  result.settings.significance = 0.1;
  EXPECT_EQ(benchSummary(result).find("Too few rounds"), std::string::npos);
}

// Ten rounds reach p below 0.05, but not where half of them tie: the note names that ratio and metric, and
// counts the rounds whose runs differ.
TEST(BenchSummary, TooFewRoundsNamesTheRowWhoseRoundsTie) {
  BenchResult result;
  result.settings.rows = {benchRow(kOstraOop), benchRow(kOstraPlain)};
  result.settings.runs = 10;
  result.rounds = 10;
  for (std::size_t round = 0; round < 10; ++round) {
    const std::uint64_t released = round % 2 == 0 ? 7 : 8;
    result.runs.push_back(measured(0, round, {300 + round + released, 200 + round, released, 100},
                                   0.3 + 0.001 * round, 0.3, 1024));
    result.runs.push_back(measured(1, round, {100 + round + 7, 60 + round, 7, 40}, 0.1, 0.1, 1024));
  }
  const std::string text = benchSummary(result);
  EXPECT_NE(text.find("Too few rounds for p below 0.05: it takes 6 whose two runs differ (more --runs, or "
                      "twins that\ntrace their clock, whose runs seldom tie):\n"
                      "  ostra-oop / ostra-plain Destruction: 5 of 10 rounds apart, p 0.062 at the least\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Construction: "), std::string::npos) << text;
}

// The phases are whole milliseconds, but the median of an even number of runs lies between two of
// them: (96 + 97) / 2 = 96.5. Averaging in whole numbers would lose the half.
TEST(BenchSummary, MediansKeepTheirHalfMillisecond) {
  BenchResult result;
  result.settings.rows = {benchRow(kOstraOop)};
  result.settings.runs = 2;
  result.rounds = 2;
  result.runs = {measured(0, 0, {196, 96, 50, 50}, 0.2, 0.2, 1024),
                 measured(0, 1, {197, 97, 50, 50}, 0.2, 0.2, 1024)};
  const std::string text = benchSummary(result);
  EXPECT_NE(text.find("Construction [ms]     2    96.5"), std::string::npos) << text;
}

// Thirty runs spread over a fifth of their median, yet their median is known to a few percent: more
// runs make an estimate surer, so they must not be flagged.
TEST(BenchSummary, ManyRunsOfSteadyNoiseAreNotFlagged) {
  BenchResult result;
  result.settings.rows = {benchRow(kOstraOop)};
  result.settings.runs = 30;
  result.rounds = 30;
  for (std::size_t round = 0; round < 30; ++round) {
    // 8 and 21 have no common factor, so 21 rounds in a row give each value from 90 to 110 once,
    // in a scattered order. Over 30 rounds the median is 99.5 and the interval [96, 104], which
    // reaches 4.5 / 99.5 = 4.5% and stays just within 5%.
    const auto construction = 90 + (round * 8) % 21;
    result.runs.push_back(measured(0, round, {construction + 100, construction, 50, 50}, 0.3, 0.3, 1024));
  }
  const std::string text = benchSummary(result);
  // Searches the whole text, so neither a mark in a row nor the line that explains the mark may
  // appear.
  EXPECT_EQ(text.find('!'), std::string::npos) << text;
}

// The second argument is the round counted from zero, so 2 gives run 3. Warm-ups have a count of
// their own, and the first is warm-up 1.
TEST(RunName, NamesTheEditionAndTheRoundCountedFromOne) {
  BenchSettings settings;
  settings.rows = {benchRow(kOstraOop), benchRow(kOstraPlain)};
  EXPECT_EQ(runName(settings, failed(1, 2, "")), "ostra-plain run 3");
  EXPECT_EQ(runName(settings, failed(0, 0, "", true)), "ostra-oop warm-up 1");
}

}  // namespace
}  // namespace suite
