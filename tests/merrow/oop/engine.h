// The merrow-oop engine, for the tests of its program: object entries, whose ResetRoot leaves no root.
#pragma once

#include <memory>

#include "tests/merrow/merrow_engine.h"
#include "tests/support/engine_facts.h"
#include "tests/support/engine_traits.h"

struct MerrowOopDesign : MerrowEngine {
  static constexpr const support::EngineFacts& kFacts = support::kMerrowOop;

  // The entry's kind as the tests tell it, without its virtual operations.
  static bool IsList(const Entry* entry) { return dynamic_cast<const BListEntry*>(entry) != nullptr; }

  template <class Kind>
  static Owner<Kind> Create(const String& name) {
    return std::make_unique<Kind>(name);
  }
};

using MerrowOop = support::EngineTraits<MerrowOopDesign>;
using Engine = MerrowOop;
