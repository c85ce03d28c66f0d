#include "expected_edition.h"

#include "tests/support/engine_facts.h"

const ExpectedEdition& Edition() {
  static constexpr ExpectedEdition kEdition{
      support::kMerrowOop.design,    "merrow-oop", "Merrow: Vantrel_OOP", 25, 149,
      support::kMerrowOop.listMarker};
  return kEdition;
}
