/*
 * Supplies Edition() for tests of merrow-plain, whose growth step also stops below 0.
 */
#include "expected_edition.h"

const ExpectedEdition& Edition() {
  static constexpr ExpectedEdition kEdition{"plain", "merrow-plain", "Merrow: Vantrel",      189, 145,
                                            " ###",  true,           StopRule::AtZeroOrBelow};
  return kEdition;
}
