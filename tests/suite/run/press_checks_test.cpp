/*
 * Checks the two judgements passed on a twin's list box: searchLinesFault for the search lines of
 * a bench press and listingFault for the indented tree of a create press. Both return nothing for
 * sound lines and otherwise a text that names the first wrong line. Tables of line lists are first
 * given to the two functions directly. Fake twins that show such lines are then pressed and
 * benched through the command line, to see that the same cause reaches the user and the exit
 * status.
 */
#include "suite/run/press_checks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "suite/cli/command_line.h"
#include "tests/support/fake_twins.h"
#include "tests/support/vantrel_run.h"

namespace suite {
namespace {

using testing::Behaviour;
using testing::FakeTwinDir;
using testing::runVantrel;
using testing::soundListing;
using testing::soundSearchLines;

std::vector<std::string> with(std::vector<std::string> lines, std::size_t index, std::string line) {
  lines[index] = std::move(line);
  return lines;
}

// The list must not be empty, since pop_back on an empty vector is undefined.
std::vector<std::string> withoutTheLast(std::vector<std::string> lines) {
  lines.pop_back();
  return lines;
}

// Ten passes whose searches found nothing.
std::vector<std::string> nothingFound() {
  // The blank after each colon belongs to the label and must stay even with no path behind it; a
  // line without it is refused, as the NoBlankAfterTheLabel case shows.
  std::vector<std::string> lines;
  for (std::size_t pass = 0; pass < kBenchPasses; ++pass) {
    lines.insert(lines.end(), {"Search a: ", "Search ax: ", "Search axv: ", "Search axve: "});
  }
  return lines;
}

// Shared by the tables for search lines and for listings; each test puts its own opening words
// before the cause, so the cause here starts at the line number or the reason.
struct LinesCase {
  const char* name;
  std::vector<std::string> lines;
  std::string cause;  // empty: sound
};

void PrintTo(const LinesCase& c, std::ostream* out) {
  *out << c.name;
}

class SearchLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(SearchLines, AreCheckedLineByLine) {
  const auto fault = searchLinesFault(GetParam().lines, kBenchPasses);
  if (GetParam().cause.empty()) {
    // The fault is dereferenced only if the expectation fails, and then it holds a text.
    EXPECT_FALSE(fault) << *fault;
  } else {
    // Stops the test here if there is no fault, because the next line dereferences it.
    ASSERT_TRUE(fault);
    EXPECT_EQ(*fault, "its search lines are wrong: " + GetParam().cause);
  }
}

// Labels repeat every four lines, so index 5 (5 mod 4 = 1) wants "Search ax: ". The cases also fix
// the order of the checks: label, then root, then each name's letters and length, then the last
// name. A path ending in "a" and an escape sequence is therefore called no entry name, while
// "C:\ab\b", whose names are both well formed, fails for ending in "b". A bare "C:" counts as not
// beginning at the root, as no backslash follows it. The Latin-1 byte E9 comes back as the UTF-8
// pair C3 A9.
INSTANTIATE_TEST_SUITE_P(
    BenchPresses, SearchLines,
    ::testing::Values(
        LinesCase{"Sound", soundSearchLines(), ""}, LinesCase{"NothingFoundAnywhere", nothingFound(), ""},
        LinesCase{"FoundInsteadOfSearch", with(soundSearchLines(), 0, "Found C:\\a"),
                  "line 1 \"Found C:\\a\": not \"Search a: \" followed by nothing or a path"},
        LinesCase{"OutOfOrder", with(soundSearchLines(), 5, "Search axv: "),
                  "line 6 \"Search axv: \": not \"Search ax: \" followed by nothing or a path"},
        LinesCase{"NoBlankAfterTheLabel", with(soundSearchLines(), 3, "Search axve:"),
                  "line 4 \"Search axve:\": not \"Search axve: \" followed by nothing or a path"},
        LinesCase{"PathFromAnotherRoot", with(soundSearchLines(), 4, "Search a: D:\\a"),
                  "line 5 \"Search a: D:\\a\": the path does not begin at the root, C:"},
        LinesCase{"TheRootAlone", with(soundSearchLines(), 4, "Search a: C:"),
                  "line 5 \"Search a: C:\": the path does not begin at the root, C:"},
        LinesCase{"AnotherNameFound", with(soundSearchLines(), 8, "Search a: C:\\ab\\b"),
                  "line 9 \"Search a: C:\\ab\\b\": the path ends in \"b\", not in the name searched for, a"},
        LinesCase{"ANameTooLong", with(soundSearchLines(), 2, "Search axv: C:\\abcdefghi\\axv"),
                  "line 3 \"Search axv: C:\\abcdefghi\\axv\": \"abcdefghi\" is no entry name (1 to 8 "
                  "letters from a to z)"},
        LinesCase{"AnEmptyName", with(soundSearchLines(), 2, "Search axv: C:\\\\axv"),
                  "line 3 \"Search axv: C:\\\\axv\": \"\" is no entry name (1 to 8 letters from a to z)"},
        LinesCase{"AnUppercaseName", with(soundSearchLines(), 1, "Search ax: C:\\X\\ax"),
                  "line 2 \"Search ax: C:\\X\\ax\": \"X\" is no entry name (1 to 8 letters from a to z)"},
        // What a twin wrote reaches the terminal with its control characters escaped.
        LinesCase{"ControlCharactersEscaped", with(soundSearchLines(), 0, "Search a: C:\\a\x1B]0;owned\x07"),
                  "line 1 \"Search a: C:\\a\\x1B]0;owned\\x07\": \"a\\x1B]0;owned\\x07\" is no entry name (1 "
                  "to 8 letters from a to z)"},
        LinesCase{
            "Latin1Shown", with(soundSearchLines(), 0, "Search a: C:\\\xE9"),
            "line 1 \"Search a: C:\\\xC3\xA9\": \"\xC3\xA9\" is no entry name (1 to 8 letters from a to z)"},
        LinesCase{
            "OneShort", withoutTheLast(soundSearchLines()),
            "line 40, \"Search axve: \" and a path or nothing, is missing: the list box holds 39 lines, "
            "not the 40 of 10 passes, four searches each"},
        LinesCase{"None",
                  {},
                  "line 1, \"Search a: \" and a path or nothing, is missing: the list box holds 0 lines, not "
                  "the 40 of 10 passes, four searches each"},
        LinesCase{"OneTooMany",
                  [] {
                    // A lambda called on the spot, since a table entry needs an expression and
                    // push_back returns nothing.
                    auto lines = soundSearchLines();
                    lines.push_back("Search a: C:\\a");
                    return lines;
                  }(),
                  "line 41 \"Search a: C:\\a\": one line more than the 40 of 10 passes, four searches each"}),
    [](const auto& test) { return test.param.name; });

// A twin that traces its passes has as many lines as they: four each.
TEST(SearchLines, FollowTheTracedPasses) {
  EXPECT_FALSE(searchLinesFault(soundSearchLines(3), 3));
  const auto fault = searchLinesFault(soundSearchLines(), 3);
  ASSERT_TRUE(fault);
  EXPECT_EQ(*fault,
            "its search lines are wrong: line 13 \"Search a: C:\\a\": one line more than the 12 of 3 passes, "
            "four searches each");
}

class Listing : public ::testing::TestWithParam<LinesCase> {};

TEST_P(Listing, IsCheckedLineByLine) {
  // No count is passed, unlike for search lines: a listing may have any length as long as its
  // levels and markers fit together.
  const auto fault = listingFault(GetParam().lines);
  if (GetParam().cause.empty()) {
    EXPECT_FALSE(fault) << *fault;
  } else {
    ASSERT_TRUE(fault);
    EXPECT_EQ(*fault, "its listing is wrong: " + GetParam().cause);
  }
}

// Two blanks make one level: eight before "cd" are level 4, and after "ab" on level 1 that is 3
// levels below, where one is allowed. Going deeper also needs a list marker on the line above. A
// marked line with nothing beneath it is itself the wrong line, even though that shows only at the
// next line or at the end. The root's marker sets the style for the whole listing. AMarkerAlone
// counts three blanks because the marker's own blank joins the indent, and the odd indent is
// reported before the missing name.
INSTANTIATE_TEST_SUITE_P(
    ListingPresses, Listing,
    ::testing::Values(
        LinesCase{"Sound", soundListing(), ""},
        LinesCase{
            "SoundPlain", {"C: ###", "  ab", "  cd ###", "    ef", "  gh ###", "    ij ###", "      k"}, ""},
        LinesCase{"Empty", {}, "it is empty, without even the root's line, \"C: (LIST)\" or \"C: ###\""},
        LinesCase{"NoRootFirst",
                  {"  ab", "C: (LIST)"},
                  "line 1 \"  ab\": not the root's line, \"C: (LIST)\" or \"C: ###\""},
        LinesCase{"TheRootUnmarked",
                  {"C:", "  ab"},
                  "line 1 \"C:\": not the root's line, \"C: (LIST)\" or \"C: ###\""},
        LinesCase{"TheRootAlone",
                  {"C: (LIST)"},
                  "line 1 \"C: (LIST)\": a list without entries: the listing ends with it"},
        LinesCase{"LevelsJumpByThree",
                  {"C: (LIST)", "  ab (LIST)", "        cd", "  ef"},
                  "line 3 \"        cd\": 3 levels below line 2, not one"},
        LinesCase{"BelowALeaf",
                  {"C: (LIST)", "  ab", "    cd"},
                  "line 3 \"    cd\": one level below line 2, a leaf's"},
        LinesCase{"AnEmptySubList",
                  {"C: (LIST)", "  ab (LIST)", "  cd"},
                  "line 2 \"  ab (LIST)\": a list without entries: line 3 is not one level below it"},
        LinesCase{"AnEmptySubListLast",
                  {"C: ###", "  ab", "  cd ###"},
                  "line 3 \"  cd ###\": a list without entries: the listing ends with it"},
        LinesCase{"MixedMarkers",
                  {"C: (LIST)", "  ab (LIST)", "    cd", "  ef ###", "    gh"},
                  "line 4 \"  ef ###\": a list marked \" ###\", the root \" (LIST)\""},
        LinesCase{"MixedMarkersThePlainWay",
                  {"C: ###", "  ab (LIST)", "    cd"},
                  "line 2 \"  ab (LIST)\": a list marked \" (LIST)\", the root \" ###\""},
        LinesCase{
            "NoIndent", {"C: (LIST)", "ab"}, "line 2 \"ab\": no indent, which only the root's line has"},
        LinesCase{"AnOddIndent",
                  {"C: (LIST)", "   ab"},
                  "line 2 \"   ab\": an indent of 3 blanks, not two a level"},
        LinesCase{"ATabForIndent",
                  {"C: (LIST)", "\tab"},
                  "line 2 \"\\x09ab\": no indent, which only the root's line has"},
        LinesCase{"ANameTooLong",
                  {"C: (LIST)", "  abcdefghi"},
                  "line 2 \"  abcdefghi\": \"abcdefghi\" is no entry name (1 to 8 letters from a to z)"},
        LinesCase{"ABlankAfterTheName",
                  {"C: (LIST)", "  ab "},
                  "line 2 \"  ab \": \"ab \" is no entry name (1 to 8 letters from a to z)"},
        LinesCase{"AMarkerAlone",
                  {"C: (LIST)", "   (LIST)"},
                  "line 2 \"   (LIST)\": an indent of 3 blanks, not two a level"},
        LinesCase{"ANameAndMarkerWithoutItsBlank",
                  {"C: (LIST)", "  ab(LIST)"},
                  "line 2 \"  ab(LIST)\": \"ab(LIST)\" is no entry name (1 to 8 letters from a to z)"}),
    [](const auto& test) { return test.param.name; });

// Twins whose work is wrong, each pressed and benched as a user does: each run fails with the cause that
// names its first wrong line; the sound twin passes everywhere.
struct TwinCase {
  const char* name;
  // The fake twin shows the same lines whichever button is pressed, so wrong lines of one kind are
  // also wrong for the other press; that is why each faulty case has two causes.
  Behaviour behaviour;
  std::string createCause;  // of `press EDITION create`; empty: it passes
  std::string benchCause;   // of `press EDITION bench` and of a run of `bench EDITION`; empty: they pass
};

void PrintTo(const TwinCase& c, std::ostream* out) {
  *out << c.name;
}

// Within what a fake twin's instant press can have taken.
const std::string kReport = testing::ostraReport("00:00:010", "00:00:005", "00:00:001", "00:00:002");

class FaultyTwin : public ::testing::TestWithParam<TwinCase> {};

// Runs three commands against one fake twin: a create press, a bench press and a one-run bench.
// The lambda uses expectations rather than assertions, so a failure in one command does not keep
// the others from being tried.
TEST_P(FaultyTwin, FailsItsPressesAndRunsWithTheCause) {
  FakeTwinDir dir;
  dir.add("ostra-oop", GetParam().behaviour);
  const std::string twins = dir.path().string();
  const auto expect = [&](const std::vector<std::string>& command, const std::string& cause) {
    // The option goes before the command's own words, so that the program looks for the twin in
    // the temporary directory.
    auto arguments = std::vector<std::string>{"--twin-dir", twins};
    arguments.insert(arguments.end(), command.begin(), command.end());
    const auto outcome = runVantrel(arguments);
    if (cause.empty()) {
      EXPECT_EQ(outcome.status, 0) << command[0] << ": " << outcome.err << outcome.out;
      // A sound twin has no cause to look for, so its exit status is the whole check.
      return;
    }
    EXPECT_EQ(outcome.status, kExitFailure) << command[0];
    // A press writes its cause to standard error, and nothing else may stand there. A bench lists
    // it under "Failed runs:" in its standard output among other text, so there it is searched
    // for.
    if (command[0] == "press") {
      EXPECT_EQ(outcome.err, "vantrel: ostra-oop: " + cause + "\n") << command[0];
    } else {
      EXPECT_NE(outcome.out.find("Failed runs:\n  ostra-oop run 1: " + cause + "\n"), std::string::npos)
          << outcome.out;
    }
  };
  expect({"press", "ostra-oop", "create"}, GetParam().createCause);
  expect({"press", "ostra-oop", "bench"}, GetParam().benchCause);
  // With one run and no warm-up, the failing run is certain to be named "run 1", as the text
  // searched for expects.
  expect({"bench", "ostra-oop", "--runs", "1", "--warmup", "0", "--quiet"}, GetParam().benchCause);
}

INSTANTIATE_TEST_SUITE_P(
    Twins, FaultyTwin,
    ::testing::Values(
        TwinCase{"Sound", Behaviour::shows(kReport), "", ""},
        TwinCase{
            "ListingLevelsJumpByThree",
            Behaviour::lists({"C: (LIST)", "  ab (LIST)", "        cd", "  ef"}, kReport),
            "its listing is wrong: line 3 \"        cd\": 3 levels below line 2, not one",
            "its search lines are wrong: line 1 \"C: (LIST)\": not \"Search a: \" followed by nothing or a "
            "path"},
        TwinCase{"ListingOfMixedMarkers",
                 Behaviour::lists({"C: ###", "  ab ###", "    cd", "  ef (LIST)", "    gh"}, kReport),
                 "its listing is wrong: line 4 \"  ef (LIST)\": a list marked \" (LIST)\", the root \" ###\"",
                 "its search lines are wrong: line 1 \"C: ###\": not \"Search a: \" followed by nothing or a "
                 "path"},
        TwinCase{
            "ThirtyNineSearchLines", Behaviour::lists(withoutTheLast(soundSearchLines()), kReport),
            "its listing is wrong: line 1 \"Search a: C:\\a\": not the root's line, \"C: (LIST)\" or "
            "\"C: ###\"",
            "its search lines are wrong: line 40, \"Search axve: \" and a path or nothing, is missing: the "
            "list box holds 39 lines, not the 40 of 10 passes, four searches each"},
        TwinCase{
            "FoundInsteadOfSearch", Behaviour::lists(with(soundSearchLines(), 0, "Found C:\\a"), kReport),
            "its listing is wrong: line 1 \"Found C:\\a\": not the root's line, \"C: (LIST)\" or "
            "\"C: ###\"",
            "its search lines are wrong: line 1 \"Found C:\\a\": not \"Search a: \" followed by nothing or "
            "a path"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace suite
