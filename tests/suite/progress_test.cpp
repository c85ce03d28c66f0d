/*
 * Checks the progress bar declared in suite/progress.h through the lines render() returns and the
 * bytes update() and note() write to a string stream.
 */
#include "suite/progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace suite {
namespace {

using namespace std::chrono_literals;

// Half of 12 fills 15 of the 30 cells, and 11 of 12 fills 27, as 27.5 is rounded down. 3725
// seconds pass the hour and need a third field, 1:02:05.
TEST(ProgressBar, ShowsWhatRunsNowAndTheTimeLeft) {
  std::ostringstream out;
  const ProgressBar bar(out, 5, 1, Colour::Off, 80);
  EXPECT_EQ(bar.render({0, 12, "ostra-oop", 0, true}, std::nullopt),
            "[------------------------------] 0/12  ostra-oop warm-up 1/1  estimating");
  EXPECT_EQ(bar.render({6, 12, "ostra-plain", 1, false}, 75s),
            "[###############---------------] 6/12  ostra-plain run 2/5  1:15 left");
  EXPECT_EQ(bar.render({11, 12, "ostra-plain", 4, false}, 3725s),
            "[###########################---] 11/12  ostra-plain run 5/5  1:02:05 left");
  const ProgressBar coloured(out, 5, 1, Colour::On, 80);
  EXPECT_TRUE(coloured.render({6, 12, "ostra-plain", 1, false}, 75s).starts_with("[\033[32m#"));
}

// The note replaces the drawn bar, which returns on the next line; reaching done equal to total
// leaves the line empty.
TEST(ProgressBar, ClearsItsLineWhenDone) {
  std::ostringstream out;
  ProgressBar bar(out, 1, 0, Colour::Off, 80);
  bar.update({0, 1, "ostra-oop", 0, false});
  bar.note("vantrel: ostra-oop run 1: crashed");
  bar.update({1, 1, {}, 0, false});
  const auto text = out.str();
  EXPECT_NE(text.find("\r\033[Kvantrel: ostra-oop run 1: crashed\n[-"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\r\033[K"));
}

}  // namespace
}  // namespace suite
