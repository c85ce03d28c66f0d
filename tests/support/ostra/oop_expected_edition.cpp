/*
 * Supplies Edition() for tests of ostra-oop, as one constant shared by its callers.
 */
#include "expected_edition.h"

const ExpectedEdition& Edition() {
  static constexpr ExpectedEdition kEdition{"oop", "ostra-oop", "Ostra: Vantrel_OOP", " (LIST)"};
  return kEdition;
}
