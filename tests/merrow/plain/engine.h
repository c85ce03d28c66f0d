// The merrow-plain engine, for the tests of its program: plain entries, told apart by IsList.
#pragma once

#include <memory>

#include "tests/merrow/merrow_engine.h"
#include "tests/support/engine_facts.h"
#include "tests/support/engine_traits.h"

struct MerrowPlainDesign : MerrowEngine {
  static constexpr const support::EngineFacts& kFacts = support::kMerrowPlain;

  static bool IsList(const Entry* entry) { return entry->IsList; }

  // Made as the window makes them: without arguments, then the name.
  template <class Kind>
  static Owner<Kind> Create(const String& name) {
    auto entry = std::make_unique<Kind>();
    entry->Name = name;
    return entry;
  }
};

using MerrowPlain = support::EngineTraits<MerrowPlainDesign>;
using Engine = MerrowPlain;
