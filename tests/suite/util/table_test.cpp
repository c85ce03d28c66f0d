/*
 * Checks that a table is laid out by characters rather than bytes, so that text outside ASCII
 * keeps its columns straight.
 */
#include "suite/util/table.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

TEST(Table, AlignsColumnsByTheirWidestCell) {
  Table table({"Name", "Value"}, {Align::Left, Align::Right});
  table.addRow({"ostra-oop", "1.5"});
  // ± is two bytes in UTF-8 but one column, so this cell is 7 wide.
  table.addRow({"x", "± 12.25"});
  table.addRow({"short"});
  EXPECT_EQ(table.render(),
            "Name         Value\n"
            "------------------\n"
            "ostra-oop      1.5\n"
            "x          ± 12.25\n"
            "short\n");
}

TEST(DisplayWidth, CountsCodePoints) {
  EXPECT_EQ(displayWidth(""), 0u);
  EXPECT_EQ(displayWidth("abc"), 3u);
  EXPECT_EQ(displayWidth("±–"), 2u);
}

}  // namespace
}  // namespace suite
