/*
 * Builds bench results by hand and compares the text made of them: the table of medians and
 * spreads, the ratios between editions and the list of failed runs. Runs refer to editions by
 * index, so the order of the editions in the settings decides which name a record gets. The
 * expected text is compared to the character, so a change of wording, column width or rounding has
 * to be made here as well.
 */
#include "suite/summary_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace suite {
namespace {

// The second and third fields decide which editions are compared: the same second field with a
// different third gives the design ratio, the reverse the family ratio. The plain ostra and the
// merrow edition differ in both, so no ratio is expected for them.
constexpr Edition kOstraOop{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds};
constexpr Edition kOstraPlain{"ostra-plain", "ostra", "plain", ReportFormat::MinutesSeconds};
constexpr Edition kMerrowOop{"merrow-oop", "merrow", "oop", ReportFormat::HoursMillis};

// Wall and CPU times go in as seconds and memory as KiB, while the table shows milliseconds and
// MiB: 0.80 and 0.82 s give a median of 810.0 ms, and 10240 KiB gives 10.0 MiB. The round counts
// from 0, separately for warm-ups and measured runs.
RunRecord measured(std::size_t edition, std::size_t round, PhaseTimes phases, double wallSeconds,
                   double cpuSeconds, long peakResidentKiB, bool warmup = false) {
  RunRecord run;
  run.edition = edition;
  run.round = round;
  run.warmup = warmup;
  run.phases = phases;
  run.wallSeconds = wallSeconds;
  run.cpuSeconds = cpuSeconds;
  run.peakResidentKiB = peakResidentKiB;
  return run;
}

// Setting the error is what makes the run a failed one; its times and memory keep their defaults
// and must not reach the medians.
RunRecord failed(std::size_t edition, std::size_t round, std::string cause, bool warmup = false) {
  RunRecord run;
  run.edition = edition;
  run.round = round;
  run.warmup = warmup;
  run.error = std::move(cause);
  return run;
}

// The figures tell apart two ways to a ratio. The construction medians in the table are 600 and
// 250, which would give 2.40; pairing by round leaves only 500 / 250 = 2.00. The warm-up values of
// 9000 would show in the maximum if they were counted. Failed runs, warm-ups included, are
// expected in the order of the records, and an edition without any success keeps its rows, with
// dashes.
TEST(BenchSummary, TablesRowsSpreadsRatiosAndFailedRuns) {
  BenchResult result;
  result.settings.editions = {kOstraOop, kOstraPlain, kMerrowOop};
  result.settings.runs = 2;
  result.settings.warmup = 1;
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
  };
  // Construction of ostra-oop spreads (700 - 500) / 600; the ratios come from run 1 alone, the only one
  // in which both editions of a pair succeeded, and none at all for merrow-oop.
  EXPECT_EQ(benchSummary(result),
            "vantrel bench: 2 runs per edition after 1 warm-up, interleaved, each in a fresh process\n"
            "\n"
            "Edition      Metric             Runs  Median    Min    Max  Spread\n"
            "-------------------------------------------------------------------\n"
            "ostra-oop    Construction [ms]     2     600    500    700  33.3% !\n"
            "             Destruction [ms]      2     100    100    100  0.0%\n"
            "             Find [ms]             2      10     10     10  0.0%\n"
            "             Total [ms]            2     705    700    710  1.4%\n"
            "             Wall [ms]             2   810.0  800.0  820.0  2.5%\n"
            "             CPU [ms]              2   500.0  500.0  500.0  0.0%\n"
            "             Peak RSS [MiB]        2    10.0   10.0   10.0  0.0%\n"
            "ostra-plain  Construction [ms]     1     250    250    250  0.0%\n"
            "             Destruction [ms]      1      50     50     50  0.0%\n"
            "             Find [ms]             1       4      4      4  0.0%\n"
            "             Total [ms]            1     280    280    280  0.0%\n"
            "             Wall [ms]             1   400.0  400.0  400.0  0.0%\n"
            "             CPU [ms]              1   300.0  300.0  300.0  0.0%\n"
            "             Peak RSS [MiB]        1     5.0    5.0    5.0  0.0%\n"
            "merrow-oop   Construction [ms]     0       –      –      –\n"
            "             Destruction [ms]      0       –      –      –\n"
            "             Find [ms]             0       –      –      –\n"
            "             Total [ms]            0       –      –      –\n"
            "             Wall [ms]             0       –      –      –\n"
            "             CPU [ms]              0       –      –      –\n"
            "             Peak RSS [MiB]        0       –      –      –\n"
            "\n"
            "Spread is (max - min) / median; ! marks one above 20%: rerun with more --runs on a quieter "
            "machine.\n"
            "\n"
            "Ratio (median over runs)          Construction  Destruction  Find  Total  Wall\n"
            "------------------------------------------------------------------------------\n"
            "ostra-oop / ostra-plain (design)          2.00         2.00  2.50   2.50  2.00\n"
            "merrow-oop / ostra-oop (family)              –            –     –      –     –\n"
            "\n"
            "Failed runs:\n"
            "  ostra-plain warm-up 1: crashed\n"
            "  merrow-oop warm-up 1: printed what is not a protocol line: garbage\n"
            "  merrow-oop run 1: timed out after 300000 ms\n"
            "  ostra-plain run 2: killed by signal 11\n"
            "  merrow-oop run 2: timed out after 300000 ms\n");
}

TEST(BenchSummary, WithoutWideSpreadsPairsOrFailuresOnlyTheTable) {
  BenchResult result;
  result.settings.editions = {kMerrowOop};
  result.settings.runs = 1;
  result.settings.warmup = 0;
  // One run makes each minimum, median and maximum equal, so every spread is 0.0% and the advice
  // about the mark is left out.
  result.runs = {measured(0, 0, {30, 20, 6, 4}, 0.05, 0.04, 2048)};
  const std::string text = benchSummary(result);
  EXPECT_TRUE(text.starts_with("vantrel bench: 1 run per edition after 0 warm-ups, interleaved")) << text;
  EXPECT_NE(text.find("merrow-oop  Construction [ms]     1      20    20    20  0.0%\n"), std::string::npos)
      << text;
  // Ending here proves that neither a ratio table nor a list of failures follows.
  EXPECT_TRUE(
      text.ends_with("Peak RSS [MiB]        1     2.0   2.0   2.0  0.0%\n"
                     "\n"
                     "Spread is (max - min) / median.\n"))
      << text;
}

TEST(RunName, NamesTheEditionAndTheRoundCountedFromOne) {
  BenchSettings settings;
  settings.editions = {kOstraOop, kOstraPlain};
  // The edition index 1 picks the second name and round 2 reads as run 3; a warm-up of round 0 is
  // likewise number 1.
  EXPECT_EQ(runName(settings, failed(1, 2, "")), "ostra-plain run 3");
  EXPECT_EQ(runName(settings, failed(0, 0, "", true)), "ostra-oop warm-up 1");
}

}  // namespace
}  // namespace suite
