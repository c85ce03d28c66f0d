#include "suite/editions/toml_nesting.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace suite {
namespace {

// Within three levels, or where the fourth begins.
struct NestingCase {
  const char* name;
  std::string text;
  std::size_t line = 0;  // 0: within
  std::size_t column = 0;
};

void PrintTo(const NestingCase& c, std::ostream* out) {
  *out << c.name;
}

class TomlNesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P(TomlNesting, FindsWhereTheTextFirstNestsDeeperThanTheLevels) {
  const auto deep = deeperThan(GetParam().text, 3);
  if (GetParam().line == 0) {
    EXPECT_FALSE(deep) << deep->line << ":" << deep->column;
  } else {
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->line, GetParam().line);
    EXPECT_EQ(deep->column, GetParam().column);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TomlNesting,
    ::testing::Values(
        NestingCase{"Header", "[a.b.c]\n"}, NestingCase{"HeaderTooDeep", "[a.b.c.d]\n", 1, 7},
        NestingCase{"ArrayOfTables", "[[a]]\nx = 1\n"},
        NestingCase{"ArrayOfTablesTooDeep", "[[a.b.c]]\n", 1, 6}, NestingCase{"DottedKey", "a.b.c = 1\n"},
        NestingCase{"DottedKeyTooDeep", "a.b.c.d = 1\n", 1, 6},
        NestingCase{"DottedKeyWithBlanks", "a . b . c . d = 1\n", 1, 11},
        // A key below a header stands at the header's depth.
        NestingCase{"KeyBelowAHeader", "[a.b]\nc = 1\n"},
        NestingCase{"KeyBelowAHeaderTooDeep", "[a.b]\nc.d = 1\n", 2, 2},
        NestingCase{"Arrays", "x = [[1, 2], [3]]\n"}, NestingCase{"ArraysTooDeep", "x = [[[[1]]]]\n", 1, 8},
        NestingCase{"ArraysOverLines", "x = [\n  [\n    1,\n  ],\n]\n"},
        NestingCase{"ArraysOverLinesTooDeep", "x = [\n  [ # [\n    [\n      [\n]]]]\n", 4, 7},
        NestingCase{"InlineTables", "x = {a = {b = 1}, c = 2}\n"},
        NestingCase{"InlineTablesTooDeep", "x = {a = {b = {c = 1}}}\n", 1, 16},
        NestingCase{"InlineTableInArray", "x = [{a = 1}, {b = 2}]\n"},
        NestingCase{"InlineTableInArrayTooDeep", "x = [{a = [[1]]}]\n", 1, 12},
        NestingCase{"EmptyOnes", "x = [[], {}, [{}]]\ny = {}\n"},
        NestingCase{"AfterAnArrayOverLines", "x = [\n1,\n]\n[a.b.c.d]\n", 4, 7},
        // Dots in numbers and dates, and brackets in strings and comments, are no nesting.
        NestingCase{"Numbers", "x = 1.5\ny = 1979-05-27T07:32:00.999Z\nz = [1.5, 2.5e3, -0.5, 1.0]\n"},
        NestingCase{"QuotedKeys", "\"a.b.c.d\" = 1\n'e.f.g.h'.i = 2\n[\"a.b.c\".'d.e']\n"},
        NestingCase{"QuotedKeysTooDeep", "\"a\".'b'.\"c\".d = 1\n", 1, 12},
        NestingCase{"Strings", "x = \"[[[{{{.\"\ny = '[[[['\nz = \"a\\\"[[[[\"\n"},
        NestingCase{"Comments", "# [a.b.c.d]\nx = 1 # {{{{\n[a] # [[[[\n"},
        NestingCase{"MultiLineStrings", "x = \"\"\"\n[a.b.c.d]\n\\\"\"\"[[[[\"\"\"\ny = '''\n{{{{\n'''\n"},
        // An escaped backslash ends no string; the quote after it does.
        NestingCase{"EscapedBackslash", "x = [\"a\\\\\", [[[1]]]]\n", 1, 15},
        // Up to two quotes before the closing three belong to the text: what follows is no string.
        NestingCase{"QuotesBeforeTheClose", "x = ['''a'''', [[[1]]]]\n", 1, 18},
        NestingCase{"TwoQuotesBeforeTheClose", "x = [\"\"\"a\"\"\"\"\", [[[1]]]]\n", 1, 19},
        // A string left open ends with its line.
        NestingCase{"StringLeftOpen", "x = \"[[[[\n[a.b.c.d]\n", 2, 7},
        // A bracket where no value may stand still counts.
        NestingCase{"BracketsAfterAValue", "x = 1 {{{{\n", 1, 10}),
    [](const auto& test) { return std::string(test.param.name); });

// Some tens of thousands of levels of each kind are told without the scan itself descending.
TEST(TomlNesting, TellsTensOfThousandsOfLevelsWithoutDescending) {
  constexpr std::size_t kLevels = 50000;
  std::string header = "[a";
  std::string key = "a";
  for (std::size_t i = 1; i < kLevels; ++i) {
    header += ".a";
    key += ".a";
  }
  const std::string arrays = "x = " + std::string(kLevels, '[') + std::string(kLevels, ']');
  std::string tables = "x = ";
  for (std::size_t i = 0; i < kLevels; ++i) {
    tables += "{a = ";
  }
  for (const auto& [text, column] : {std::pair{header + "]", 65}, std::pair{key + " = 1", 64},
                                     std::pair{arrays, 37}, std::pair{tables, 161}}) {
    const auto deep = deeperThan(text, 32);
    ASSERT_TRUE(deep) << text.substr(0, 10);
    EXPECT_EQ(deep->line, 1u);
    EXPECT_EQ(deep->column, static_cast<std::size_t>(column)) << text.substr(0, 10);
    EXPECT_FALSE(deeperThan(text, 2 * kLevels)) << text.substr(0, 10);
  }
}

}  // namespace
}  // namespace suite
