#include "expected_edition.h"

#include "tests/support/engine_facts.h"

const ExpectedEdition& Edition() {
  static constexpr ExpectedEdition kEdition{
      support::kMerrowPlain.design,    "merrow-plain", "Merrow: Vantrel", 189, 145,
      support::kMerrowPlain.listMarker};
  return kEdition;
}
