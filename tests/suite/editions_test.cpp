/*
 * Checks the built-in edition table by walking its entries and looking names up through
 * findEdition, then pins the report formats and control ids that a few editions must keep.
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
    // The set's insert reports false for a name already present, so a duplicate fails here and
    // prints itself.
    EXPECT_TRUE(names.insert(edition.name).second) << edition.name;
    EXPECT_FALSE(edition.family.empty());
    EXPECT_TRUE(edition.design == "oop" || edition.design == "plain") << edition.design;
    const auto found = findEdition(edition.name);
    // Stops the test before an empty result is dereferenced.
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
  // A prefix shared by two editions is no match: lookup takes whole names.
  EXPECT_FALSE(findEdition("ostra"));
  EXPECT_FALSE(findEdition(""));
}

// The dialog's controls have no names: the runner names them by control id.
TEST(Editions, KestleIsPressedByControlId) {
  const auto kestle = findEdition("kestle-oop");
  ASSERT_TRUE(kestle);
  EXPECT_EQ(kestle->createButton, "1005");
  EXPECT_EQ(kestle->benchButton, "1006");
  EXPECT_EQ(kestle->listBox, "1003");
  EXPECT_EQ(kestle->format, ReportFormat::HoursMillis);
}

}  // namespace
}  // namespace suite
