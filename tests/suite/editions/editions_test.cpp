/*
 * Checks the table of editions and two rules for benchmarking them. Lookups must round-trip for
 * each listed edition, and a few fixed names must be present with their report formats. A bench
 * row joins one edition with one allocator, and only the row's name changes with the allocator.
 * The last test covers editions whose environment preloads a library, where an empty fault string
 * means the pairing may run.
 */
#include "suite/editions/editions.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace suite {
namespace {

TEST(Editions, NamesAreUniqueAndFound) {
  std::set<std::string_view> names;
  for (const auto& edition : editions()) {
    // The set refuses a name it already holds, so a duplicate edition shows up as `second` being
    // false.
    EXPECT_TRUE(names.insert(edition.name).second) << edition.name;
    EXPECT_FALSE(edition.family.empty());
    EXPECT_TRUE(edition.design == "oop" || edition.design == "plain") << edition.design;
    const auto found = findEdition(edition.name);
    // Stops the test here, because the next line dereferences the result.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, edition.name);
  }
  EXPECT_TRUE(names.contains("ostra-oop"));
  EXPECT_TRUE(names.contains("ostra-plain"));
  EXPECT_TRUE(names.contains("merrow-oop"));
  EXPECT_TRUE(names.contains("merrow-plain"));
  EXPECT_EQ(findEdition("ostra-oop")->format, ReportFormat::MinutesSeconds);
  EXPECT_EQ(findEdition("merrow-oop")->format, ReportFormat::HoursMillis);
  EXPECT_EQ(findEdition("merrow-plain")->format, ReportFormat::HoursMillis);
  EXPECT_TRUE(names.contains("kestle-oop"));
  // A family is no edition name: the lookup wants the whole name, not a prefix.
  EXPECT_FALSE(findEdition("ostra"));
  EXPECT_FALSE(findEdition(""));
}

TEST(BenchRow, NamesTheRowAndKeepsTheTwin) {
  const Edition edition{
      .name = "ostra-oop", .family = "ostra", .design = "oop", .format = ReportFormat::MinutesSeconds};
  const auto system = benchRow(edition);
  EXPECT_EQ(system.name, "ostra-oop");
  EXPECT_EQ(system.allocator, Allocator::System);
  const auto mimalloc = benchRow(edition, Allocator::Mimalloc);
  EXPECT_EQ(mimalloc.name, "ostra-oop+mimalloc");
  EXPECT_EQ(mimalloc.allocator, Allocator::Mimalloc);
  EXPECT_EQ(mimalloc.edition.name, "ostra-oop");
  // The path is built from the edition's bare name, so the allocator suffix must not leak into it.
  EXPECT_EQ(mimalloc.edition.programPath("/twins"), "/twins/ostra-oop");
  // Starting from the edition of a mimalloc row yields one suffix, not two.
  EXPECT_EQ(benchRow(mimalloc.edition, Allocator::Jemalloc).name, "ostra-oop+jemalloc");
}

// An edition that preloads a library of its own runs under the system's allocator alone, and the line
// that says so names its file and key.
TEST(AllocatorFault, AnEditionPreloadingItsOwnLibraryRunsUnderTheSystemsAlone) {
  Edition own{.name = "mine", .family = "own", .design = "arena", .format = ReportFormat::Plain};
  own.source = "editions/mine.toml";
  own.environment = {"MINE_SEED=7", "LD_PRELOAD=/opt/lib/libtcmalloc.so"};
  EXPECT_EQ(allocatorFault(own, Allocator::System), "");
  EXPECT_EQ(allocatorFault(own, Allocator::Mimalloc),
            "editions/mine.toml: environment.LD_PRELOAD: the edition preloads a library of its own, beside "
            "which --allocator mimalloc would go unused; bench it without --allocator mimalloc (the system's "
            "allocator, --allocator system)");
  EXPECT_NE(allocatorFault(own, Allocator::Jemalloc), "");
  // The key only begins with LD_PRELOAD, so it must be matched up to the equals sign; no allocator
  // is refused then.
  own.environment = {"MINE_SEED=7", "LD_PRELOADED=1"};
  for (const auto& info : allocatorInfos()) {
    EXPECT_EQ(allocatorFault(own, info.allocator), "") << info.name;
  }
}

}  // namespace
}  // namespace suite
