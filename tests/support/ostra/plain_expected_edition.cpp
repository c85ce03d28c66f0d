/*
 * Defines Edition() for the ostra-plain test program, which can link only one such definition.
 */
#include "expected_edition.h"

#include "tests/support/engine_facts.h"

const ExpectedEdition& Edition() {
  static constexpr ExpectedEdition kEdition{support::kOstraPlain.design, "ostra-plain", "Ostra: Vantrel",
                                            support::kOstraPlain.listMarker};
  return kEdition;
}
