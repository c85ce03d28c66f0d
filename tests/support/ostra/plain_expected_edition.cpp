/*
 * Supplies Edition() for tests of ostra-plain, as one constant shared by its callers.
 */
#include "expected_edition.h"

const ExpectedEdition& Edition() {
  static constexpr ExpectedEdition kEdition{"plain", "ostra-plain", "Ostra: Vantrel", " ###"};
  return kEdition;
}
