/*
 * Checks how callgrind profiles are read into instruction counts per phase, which arguments
 * callgrind is started with, and how long the profile file lives. Profile texts held as strings go
 * to readCallgrindProfile as streams, and it answers with either the counts or a text that names
 * the cause of failure; an empty and a missing file are given to it by path. The faulty profiles
 * in the table are made from the sound one by swapping one piece of text, so each differs from it
 * in a single respect.
 */
#include "suite/run/callgrind.h"
#include "suite/system/program_lookup.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "tests/support/fake_twins.h"

namespace suite {
namespace {

using testing::FakeTwinDir;

// The order matters: the first three expected counts belong to these functions in turn.
const PhaseFunctions kPhases{"TVTForm::FillTree", "TVTForm::FindPath", "TVTForm::ResetRoot"};

// A profile as callgrind writes it with names compressed: FillTree calls GrowLevel, and the recursive
// FindPath calls itself (named "'2" below the first level) and a split-off part. The handler, collected
// only inside the phases, grows two trees and searches from two call sites, four times from the second.
const std::string kProfile = R"(# callgrind format
version: 1
creator: callgrind-3.19.0
positions: line
events: Ir
summary: 1900

fl=(1) window.cpp
fn=(10) TVTForm::FillTree(int)
12 100
cfn=(11) TVTForm::GrowLevel(TListEntry*, int)
calls=3 20
14 900

fn=(11)
20 900

fn=(12) TVTForm::FindPath(TListEntry*, String const&)
30 50
cfn=(13) TVTForm::FindPath(TListEntry*, String const&)'2
calls=5 30
+2 400
cfn=(14) TVTForm::FindPath(TListEntry*, String const&) [clone .cold]
calls=1 40
* 50

fn=(13)
30 400

fn=(14)
40 50

fn=(15) TVTForm::ResetRoot()
50 300
cfn=(16) free
calls=10 0
51 100

fn=(20) TVTForm::bBenchCreateClick(TObject*)
cfn=(10)
calls=2 70
71 1000
cfn=(12)
calls=1 72
73 100
cfn=(12)
calls=4 74
75 400
cfn=(15)
calls=3 76
77 400

totals: 1900
)";

struct ProfileCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  std::string profile;
  InstructionCounts counts;  // when read
  std::string cause;         // empty: read
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const ProfileCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadsProfile : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ReadsProfile, PerPhaseWithItsCallees) {
  std::istringstream in(GetParam().profile);
  const auto read = readCallgrindProfile(in, kPhases);
  if (GetParam().cause.empty()) {
    // The streamed text is evaluated only if the assertion fails, when the variant holds the
    // string; on a sound read std::get would throw.
    ASSERT_TRUE(std::holds_alternative<InstructionCounts>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<InstructionCounts>(read), GetParam().counts);
  } else {
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_TRUE(std::get<std::string>(read).starts_with(GetParam().cause)) << std::get<std::string>(read);
  }
}

// Swaps the first occurrence only. If the text lacks it, find gives npos and replace throws
// std::out_of_range, so an edit of kProfile cannot quietly turn a faulty case into a sound one.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// Two positions lead each cost line and the costs follow in the order of the events line, so Ir is
// the fourth number. FindPath has 20 of its own and 5 from its call, 25 in all; 10 + 25 + 30 gives
// the 65 in totals.
const std::string kUncompressed = R"(positions: instr line
events: Dr Ir
fn=TVTForm::FillTree(int)
0x10 3 7 10
fn=TVTForm::FindPath(TListEntry*, String const&)
0x20 4 1 20
calls=1 0x30 5
0x21 4 2 5
fn=TVTForm::ResetRoot()
0x40 6 0 30
totals: 10 65
)";

// For kProfile, FillTree costs 100 + 900 and FindPath 50 + 400 + 50. The fourth and fifth counts,
// 400 and 4, match the cost and calls at FindPath's second call site, and the last, 2, the calls
// of FillTree. NestedPhases changes only the totals line, not the summary, so the 1500 in its
// message comes from totals.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ReadsProfile,
    ::testing::Values(
        ProfileCase{"Compressed", kProfile, {1000, 500, 400, 400, 4, 2}, ""},
        ProfileCase{"UncompressedWithTwoPositionsAndTwoEvents", kUncompressed, {10, 25, 30}, ""},
        ProfileCase{"MissingPhase",
                    replaced(kProfile, "fn=(15) TVTForm::ResetRoot()", "fn=(15) other()"),
                    {},
                    "the profile shows no call of TVTForm::ResetRoot, as named or with a "
                    "parameter list (TVTForm::ResetRoot(...)): if [phases] names it as callgrind "
                    "does, the compiler inlined it or split it off (TVTForm::ResetRoot.constprop.0, "
                    "say)"},
        ProfileCase{"NestedPhases",
                    replaced(kProfile, "totals: 1900", "totals: 1500"),
                    {},
                    "the phases' instructions (1900) differ from all collected (1500)"},
        ProfileCase{"NoInstructionEvent",
                    replaced(kProfile, "events: Ir", "events: Dr"),
                    {},
                    "the profile counts no instructions"},
        ProfileCase{"UnreadableCost",
                    replaced(kProfile, "12 100", "12 1x0"),
                    {},
                    "a cost line that cannot be read: 12 1x0"}),
    [](const auto& test) { return test.param.name; });

// Callgrind names a C function as it stands, with no parameter list: "fill", not "fill(int)"; a part the
// compiler split off is not the function.
TEST(ReadsProfile, NamesCFunctionsWithoutParameterLists) {
  // fill costs 800 + 50 with its split-off part, and 850 + 700 + 400 makes the total of 1950. main
  // has no call of find, hence the two zeros, and calls fill 10 times.
  std::istringstream in(R"(events: Ir
fn=(1) fill
1 800
cfn=(2) fill.cold
calls=1 5
1 50
fn=(2)
5 50
fn=(3) find
1 700
fn=(4) release
1 400
fn=(5) main
cfn=(1)
calls=10 1
1 850
totals: 1950
)");
  const auto read = readCallgrindProfile(in, {"fill", "find", "release"});
  ASSERT_TRUE(std::holds_alternative<InstructionCounts>(read)) << std::get<std::string>(read);
  EXPECT_EQ(std::get<InstructionCounts>(read), (InstructionCounts{850, 700, 400, 0, 0, 10}));
}

// Each phase function is toggled both ways, so that a C function and a C++ one are each collected.
TEST(CallgrindArguments, ToggleEachPhaseAsNamedAndWithAParameterList) {
  // Collection starts switched off, so only what runs inside a toggled function is counted; the
  // trailing "(*" matches whatever parameter list follows the name.
  EXPECT_EQ(callgrindArguments(kPhases, "profile.out"),
            (std::vector<std::string>{
                "--tool=callgrind", "--collect-atstart=no", "--callgrind-out-file=profile.out",
                "--toggle-collect=TVTForm::FillTree", "--toggle-collect=TVTForm::FillTree(*",
                "--toggle-collect=TVTForm::FindPath", "--toggle-collect=TVTForm::FindPath(*",
                "--toggle-collect=TVTForm::ResetRoot", "--toggle-collect=TVTForm::ResetRoot(*"}));
}

TEST(ReadsProfile, AnEmptyOrMissingFileIsAFailure) {
  FakeTwinDir dir;
  const auto empty = dir.path() / "empty.out";
  // The temporary stream creates the file and closes it at the end of the statement, before it is
  // read.
  std::ofstream(empty) << "";
  for (const auto& path : {empty, dir.path() / "missing.out"}) {
    const auto read = readCallgrindProfile(path, kPhases);
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_TRUE(std::get<std::string>(read).starts_with("callgrind wrote no profile")) << path;
  }
}

TEST(ProfileFile, MadeEmptyAndRemovedWhenDropped) {
  // Declared outside the block so that the path outlives the ProfileFile, whose destruction at the
  // closing brace must delete the file.
  std::filesystem::path path;
  {
    const ProfileFile file;
    ASSERT_FALSE(file.error()) << *file.error();
    path = file.path();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(MissingValgrind, TellsWhichPackageToInstall) {
  EXPECT_TRUE(missingValgrindText().ends_with("install the Debian package valgrind"));
}

}  // namespace
}  // namespace suite
