/*
 * Defines Edition() for the ostra-oop test program; its list marker comes from the engine facts.
 */
#include "expected_edition.h"

#include "tests/support/engine_facts.h"

const ExpectedEdition& Edition() {
  static constexpr ExpectedEdition kEdition{support::kOstraOop.design, "ostra-oop", "Ostra: Vantrel_OOP",
                                            support::kOstraOop.listMarker};
  return kEdition;
}
