// The ostra-plain engine, for the tests of its program: plain entries, told apart by FIsList, that know
// nothing of the list that holds them.
#pragma once

#include "tests/ostra/ostra_engine.h"
#include "tests/support/engine_facts.h"
#include "tests/support/engine_traits.h"

struct OstraPlainDesign : OstraEngine {
  static constexpr const support::EngineFacts& kFacts = support::kOstraPlain;

  static bool IsList(const Entry* entry) { return entry->FIsList; }

  // Made as the window makes them: plain creation, then the name.
  template <class Kind>
  static Owner<Kind> Create(const String& name) {
    Owner<Kind> entry(new Kind);
    entry->FName = name;
    return entry;
  }
  template <class Kind>
  static Kind& Adopt(List& list, Owner<Kind> child) {
    list.FList->Add(static_cast<Entry*>(child.get()));
    return *child.release();
  }
};

using OstraPlain = support::EngineTraits<OstraPlainDesign>;
using Engine = OstraPlain;
