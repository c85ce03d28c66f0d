// What the window of the program under test shows where the two Merrow programs differ; defined once
// per test program.
#pragma once

#include <ostream>
#include <string_view>

struct ExpectedEdition {
  std::string_view name;     // for test names
  std::string_view program;  // the program's file name, desktop and headless
  std::string_view caption;
  int left;
  int top;
  std::string_view listSuffix;  // after the name of a list in the listing (the engine's list marker)
};

const ExpectedEdition& Edition();

// How test names and failures show it.
inline void PrintTo(const ExpectedEdition& edition, std::ostream* out) {
  *out << edition.program;
}
