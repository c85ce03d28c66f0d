/*
 * Supplies Edition() for tests of merrow-oop, whose growth step stops at exactly 0 remaining.
 */
#include "expected_edition.h"

const ExpectedEdition& Edition() {
  static constexpr ExpectedEdition kEdition{"oop",     "merrow-oop", "Merrow: Vantrel_OOP", 25, 149,
                                            " (LIST)", false,        StopRule::AtZero};
  return kEdition;
}
