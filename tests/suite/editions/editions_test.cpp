/*
 * Checks the built-up list of editions for unique names that can be looked up again, and the rows
 * a benchmark makes from an edition and an allocator.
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
    // insert reports false in second when the name is already in the set.
    EXPECT_TRUE(names.insert(edition.name).second) << edition.name;
    EXPECT_FALSE(edition.family.empty());
    EXPECT_TRUE(edition.design == "oop" || edition.design == "plain") << edition.design;
    const auto found = findEdition(edition.name);
    // Ends the test here on a missing edition, as the next line dereferences the optional.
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
  // A family name alone does not select an edition.
  EXPECT_FALSE(findEdition("ostra"));
  EXPECT_FALSE(findEdition(""));
}

TEST(BenchRow, NamesTheRowAndKeepsTheTwin) {
  // No program or twin is given, so programPath falls back to the name below the twin folder.
  const Edition edition{
      .name = "ostra-oop", .family = "ostra", .design = "oop", .format = ReportFormat::MinutesSeconds};
  const auto system = benchRow(edition);
  EXPECT_EQ(system.name, "ostra-oop");
  EXPECT_EQ(system.allocator, Allocator::System);
  const auto mimalloc = benchRow(edition, Allocator::Mimalloc);
  EXPECT_EQ(mimalloc.name, "ostra-oop+mimalloc");
  EXPECT_EQ(mimalloc.allocator, Allocator::Mimalloc);
  // Only the row's name carries the suffix; the edition keeps its own, so the path stays
  // /twins/ostra-oop and a second row does not become ostra-oop+mimalloc+jemalloc.
  EXPECT_EQ(mimalloc.edition.name, "ostra-oop");
  EXPECT_EQ(mimalloc.edition.programPath("/twins"), "/twins/ostra-oop");
  EXPECT_EQ(benchRow(mimalloc.edition, Allocator::Jemalloc).name, "ostra-oop+jemalloc");
}

}  // namespace
}  // namespace suite
