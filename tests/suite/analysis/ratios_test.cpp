#include "suite/analysis/ratios.h"
#include "suite/run/metrics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace suite {
namespace {

const Edition kFiveEditions[] = {
    {"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds},
    {"ostra-plain", "ostra", "plain", ReportFormat::MinutesSeconds},
    {"merrow-oop", "merrow", "oop", ReportFormat::HoursMillis},
    {"merrow-plain", "merrow", "plain", ReportFormat::HoursMillis},
    {"kestle-oop", "kestle", "oop", ReportFormat::HoursMillis},
};

// Each edition as a row with the system's allocator.
std::vector<BenchRow> rowsOf(std::initializer_list<Edition> editions) {
  std::vector<BenchRow> rows;
  for (const auto& edition : editions) {
    rows.push_back(benchRow(edition));
  }
  return rows;
}

const std::vector<BenchRow> kFiveRows =
    rowsOf({kFiveEditions[0], kFiveEditions[1], kFiveEditions[2], kFiveEditions[3], kFiveEditions[4]});

TEST(RatioPairs, DesignsWithinEachFamilyThenFamiliesForEachDesign) {
  const std::vector<RatioPair> expected{
      {RatioKind::Design, 0, 1}, {RatioKind::Design, 2, 3},                             //
      {RatioKind::Family, 4, 0}, {RatioKind::Family, 4, 2}, {RatioKind::Family, 0, 2},  //
      {RatioKind::Family, 1, 3},
  };
  EXPECT_EQ(ratioPairs(kFiveRows, kFiveEditions), expected);
}

// The command line may name the editions in any order; the pairs follow the table all the same.
TEST(RatioPairs, ObjectToPlainAndFamiliesInPrecedenceWhateverTheGivenOrder) {
  const auto given =
      rowsOf({kFiveEditions[4], kFiveEditions[3], kFiveEditions[1], kFiveEditions[2], kFiveEditions[0]});
  // given: 0 kestle-oop, 1 merrow-plain, 2 ostra-plain, 3 merrow-oop, 4 ostra-oop
  const std::vector<RatioPair> expected{
      {RatioKind::Design, 4, 2}, {RatioKind::Design, 3, 1},                             //
      {RatioKind::Family, 0, 4}, {RatioKind::Family, 0, 3}, {RatioKind::Family, 4, 3},  //
      {RatioKind::Family, 2, 1},
  };
  EXPECT_EQ(ratioPairs(given, kFiveEditions), expected);
}

TEST(RatioPairs, AnEditionNamedTwiceIsComparedWithItsRepeat) {
  const auto given = rowsOf({kFiveEditions[1], kFiveEditions[0], kFiveEditions[0]});
  const std::vector<RatioPair> expected{
      {RatioKind::Design, 1, 0}, {RatioKind::Design, 2, 0}, {RatioKind::Repeat, 1, 2}};
  EXPECT_EQ(ratioPairs(given), expected);
}

TEST(RatioPairs, OstraAloneGivesObjectToPlain) {
  EXPECT_EQ(ratioPairs(std::span(kFiveRows).first(2)), (std::vector<RatioPair>{{RatioKind::Design, 0, 1}}));
  EXPECT_TRUE(ratioPairs(std::span(kFiveRows).subspan(4)).empty());
  // Two families with no design in common are not compared.
  EXPECT_TRUE(ratioPairs(rowsOf({kFiveEditions[1], kFiveEditions[4]})).empty());
}

// Each edition meets its own reference and no other, and the floor; the references meet the floor, not each
// other.
TEST(RatioPairs, EachEditionAgainstItsOwnReferenceAndEachReferenceAgainstTheFloor) {
  const auto named = [](std::string_view name) {
    for (const auto& list : {editions(), references()}) {
      if (const auto it = std::ranges::find(list, name, &Edition::name); it != list.end()) {
        return *it;
      }
    }
    ADD_FAILURE() << name;
    return Edition{};
  };
  const auto rows =
      rowsOf({named("ostra-oop"), named("merrow-oop"), named("kestle-oop"), named("reference-ostra-oop"),
              named("reference-merrow-oop"), named("reference-kestle-oop"), named("reference-floor")});
  const std::vector<RatioPair> expected{
      {RatioKind::Design, 3, 6},    {RatioKind::Design, 4, 6},    {RatioKind::Design, 5, 6},     //
      {RatioKind::Family, 2, 0},    {RatioKind::Family, 2, 1},    {RatioKind::Family, 0, 1},     //
      {RatioKind::Reference, 2, 5}, {RatioKind::Reference, 0, 3}, {RatioKind::Reference, 1, 4},  //
      {RatioKind::Floor, 2, 6},     {RatioKind::Floor, 0, 6},     {RatioKind::Floor, 1, 6},      //
  };
  EXPECT_EQ(ratioPairs(rows), expected);
  EXPECT_EQ(ratioKindName(RatioKind::Reference), "reference");
}

// --floor adds the floor and each edition's ratio to it; the references compare with it by design.
TEST(RatioPairs, EachEditionToTheFloor) {
  const auto rows = rowsOf({kFiveEditions[0], kFiveEditions[1], *floorReference()});
  EXPECT_EQ(ratioPairs(rows),
            (std::vector<RatioPair>{
                {RatioKind::Design, 0, 1}, {RatioKind::Floor, 0, 2}, {RatioKind::Floor, 1, 2}}));
  const auto withReferences = rowsOf({kFiveEditions[0], references()[0], references()[1], *floorReference()});
  std::size_t floors = 0;
  for (const auto& pair : ratioPairs(withReferences)) {
    floors += pair.kind == RatioKind::Floor ? 1 : 0;
    EXPECT_EQ(pair.kind == RatioKind::Floor, pair.numerator == 0 && pair.denominator == 3);
  }
  EXPECT_EQ(floors, 1u);
  EXPECT_EQ(ratioKindName(RatioKind::Floor), "floor");
}

TEST(RatioPairs, RowsOfOneAllocatorAmongThemselvesThenEachAllocatorToTheSystemsRow) {
  const BenchRow rows[] = {
      benchRow(kFiveEditions[0]),
      benchRow(kFiveEditions[0], Allocator::Mimalloc),
      benchRow(kFiveEditions[1]),
      benchRow(kFiveEditions[1], Allocator::Mimalloc),
      benchRow(kFiveEditions[2], Allocator::Mimalloc),
      // No system row to compare it with.
      benchRow(kFiveEditions[4], Allocator::Jemalloc),
  };
  const std::vector<RatioPair> expected{
      {RatioKind::Design, 0, 2},    {RatioKind::Design, 1, 3},    {RatioKind::Family, 1, 4},
      {RatioKind::Allocator, 1, 0}, {RatioKind::Allocator, 3, 2},
  };
  EXPECT_EQ(ratioPairs(rows), expected);
}

// An added edition that shares neither family nor design with the first edition named is still held
// against it; with one it shares a word, the added pair takes the place of the family's or design's. In
// every pair with an edition of ours, the added one is the numerator.
TEST(RatioPairs, EachAddedEditionAgainstTheFirstEditionNamed) {
  Edition modern{"modern-cpp", "modern-cpp", "plain", ReportFormat::Plain};
  modern.added = true;
  Edition python{"python", "python", "oop", ReportFormat::Plain};
  python.added = true;
  const auto rows = rowsOf({kFiveEditions[0], modern, python, kFiveEditions[1]});
  const std::vector<RatioPair> expected{
      {RatioKind::Design, 0, 3},
      {RatioKind::Family, 1, 3},
      {RatioKind::Added, 1, 0},
      {RatioKind::Added, 2, 0},
  };
  EXPECT_EQ(ratioPairs(rows, kFiveEditions), expected);

  // A family's name that precedes ours, and a design of ours, still leave the added edition above; two
  // added editions compare as any two editions do.
  Edition dialog{"dialog-plain", "kestle", "plain", ReportFormat::Plain};
  dialog.added = true;
  const auto twoAdded = rowsOf({kFiveEditions[0], kFiveEditions[1], dialog, modern});
  EXPECT_EQ(ratioPairs(twoAdded, kFiveEditions), (std::vector<RatioPair>{
                                                     {RatioKind::Design, 0, 1},
                                                     {RatioKind::Family, 2, 1},
                                                     {RatioKind::Family, 2, 3},
                                                     {RatioKind::Family, 3, 1},
                                                     {RatioKind::Added, 2, 0},
                                                     {RatioKind::Added, 3, 0},
                                                 }));

  // Under another allocator, against that allocator's first row.
  const BenchRow allocated[] = {benchRow(kFiveEditions[0], Allocator::Mimalloc),
                                benchRow(modern, Allocator::Mimalloc)};
  EXPECT_EQ(ratioPairs(allocated, kFiveEditions), (std::vector<RatioPair>{{RatioKind::Added, 1, 0}}));
}

RunRecord run(std::size_t edition, std::size_t round, std::uint64_t construction, bool warmup = false) {
  RunRecord record;
  record.row = edition;
  record.round = round;
  record.warmup = warmup;
  record.phases.construction = construction;
  return record;
}

TEST(MedianRatio, OfPerRoundRatiosFromRoundsWhereBothSucceeded) {
  BenchResult result;
  result.settings.rows.assign(kFiveRows.begin(), kFiveRows.begin() + 2);
  result.runs = {run(0, 0, 1000, true), run(1, 0, 1, true),  // warm-ups do not count
                 run(0, 0, 300),        run(1, 0, 100),      // 3
                 run(0, 1, 200),        run(1, 1, 100),      // 2
                 run(0, 2, 900),        run(1, 2, 100),      // failed below: left out
                 run(0, 3, 500),        run(1, 3, 0),        // a zero denominator: left out
                 run(0, 4, 400),        run(1, 4, 100)};     // 4
  result.runs[7].error = "crashed";
  const auto ratio = ratioEstimate(result, {RatioKind::Design, 0, 1}, Metric::Construction);
  ASSERT_TRUE(ratio);
  EXPECT_DOUBLE_EQ(ratio->median, 3);
  EXPECT_EQ(ratio->rounds, 3u);
  ASSERT_TRUE(ratio->interval);
  EXPECT_GE(ratio->interval->low, 2);
  EXPECT_LE(ratio->interval->high, 4);
  // The median of ratios, not the ratio of medians: that would be 350 / 100.
  result.runs.push_back(run(0, 5, 400));
  result.runs.push_back(run(1, 5, 200));
  EXPECT_DOUBLE_EQ(ratioEstimate(result, {RatioKind::Design, 0, 1}, Metric::Construction)->median, 2.5);
}

TEST(RatioEstimate, APairedTestOfTheRounds) {
  BenchResult result;
  result.settings.rows.assign(kFiveRows.begin(), kFiveRows.begin() + 2);
  // Ten rounds in which the first takes 10 ms more than the second, whatever the round's own speed.
  for (std::size_t round = 0; round < 10; ++round) {
    const std::uint64_t base = 100 + 37 * ((round * 3) % 10);
    result.runs.push_back(run(0, round, base + 10 + round));
    result.runs.push_back(run(1, round, base));
  }
  const auto differ = ratioEstimate(result, {RatioKind::Design, 0, 1}, Metric::Construction);
  ASSERT_TRUE(differ && differ->pValue);
  // All ten differences positive and untied: exactly 2 / 2^10.
  EXPECT_DOUBLE_EQ(*differ->pValue, 2.0 / 1024);
  EXPECT_GT(differ->interval->low, 1);
  for (auto& record : result.runs) {
    record.phases.construction = 100 + record.round;
  }
  const auto same = ratioEstimate(result, {RatioKind::Design, 0, 1}, Metric::Construction);
  ASSERT_TRUE(same && same->pValue);
  EXPECT_DOUBLE_EQ(*same->pValue, 1);
  EXPECT_EQ(*same->interval, (Interval{1, 1}));
}

TEST(MedianRatio, NoneWithoutACommonRound) {
  BenchResult result;
  result.settings.rows.assign(kFiveRows.begin(), kFiveRows.begin() + 2);
  result.runs = {run(0, 0, 300), run(1, 1, 100)};
  EXPECT_FALSE(ratioEstimate(result, {RatioKind::Design, 0, 1}, Metric::Construction));
}

}  // namespace
}  // namespace suite
